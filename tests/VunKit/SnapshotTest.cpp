#include "VunKit/Views/Snapshot.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Red on the left half, blue on the right, 60 points high at any width.
class Halves : public QWidget {
public:
    QSize sizeHint() const override { return { 100, 60 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

// A column whose height follows its layout.
QWidget* column(QWidget* top)
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* first = new Halves;
    first->setFixedHeight(60);
    layout->addWidget(first);
    layout->addWidget(top);
    return view;
}

// Waits for a window snapshot; the failure's reason, if any. QCoro's waitFor does not carry
// exceptions out, so they are caught inside.
std::optional<SnapshotFailure::Reason> snapshot(QWidget* view, QSize size, const QString& path)
{
    std::optional<SnapshotFailure::Reason> reason;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await writeWindowSnapshot(view, size, false, path);
        } catch (const SnapshotFailure& failure) {
            reason = failure.reason();
        }
    }());
    return reason;
}

} // namespace

class SnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshotAtTwiceTheSize()
    {
        TempEnv env;
        auto* filler = new QWidget;
        filler->setFixedHeight(40);
        filler->setAutoFillBackground(true);
        std::unique_ptr<QWidget> view(column(filler));
        const QString path = env.path(u"shot.png"_s);
        writeSnapshot(*view, 400, false, path);
        const QImage image(path);
        QCOMPARE(image.size(), QSize(800, 200));
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(790, 110), QColor(Qt::blue));
        const QColor light = image.pixelColor(400, 180);

        // Dark colours, and an existing file is replaced.
        writeSnapshot(*view, 400, true, path);
        const QImage dark(path);
        QCOMPARE(dark.size(), QSize(800, 200));
        QVERIFY(dark.pixelColor(400, 180).lightness() < 80);
        QVERIFY(light.lightness() > 180);
    }

    void missingFolderIsAWriteError()
    {
        TempEnv env;
        Halves view;
        try {
            writeSnapshot(view, 100, false, env.path(u"absent/shot.png"_s));
            QFAIL("no failure");
        } catch (const SnapshotFailure& failure) {
            QVERIFY(failure.reason() == SnapshotFailure::Reason::write);
            QVERIFY(failure.description().startsWith(u"Impossible d'écrire l'image"_s));
        }
        QVERIFY(!QFile::exists(env.path(u"absent"_s)));
    }

    void windowSnapshotSettles()
    {
        TempEnv env;
        auto* label = new QLabel(u"chargement…"_s);
        // Content that arrives while the window settles is in the picture.
        auto* late = new Halves;
        late->hide();
        std::unique_ptr<QWidget> holder(column(label));
        holder->layout()->addWidget(late);
        QTimer::singleShot(500, late, &QWidget::show);
        QWidget* view = holder.release();
        const QString path = env.path(u"window.png"_s);
        QVERIFY(!snapshot(view, QSize(680, 520), path));
        const QImage image(path);
        const qreal ratio = view->devicePixelRatioF();
        QCOMPARE(image.size(), QSize(680, 520) * ratio);
        QCOMPARE(image.pixelColor(int(10 * ratio), int(10 * ratio)), QColor(Qt::red));
        QCOMPARE(image.pixelColor(int(670 * ratio), int(510 * ratio)), QColor(Qt::blue));
        QWidget* window = view->window();
        QCOMPARE(window->objectName(), u"snapshotWindow"_s);
        QCOMPARE(window->geometry().x(), -20000);
        QVERIFY(window->isVisible()); // left open
        window->close();
    }

    void windowClosedWhileSettling()
    {
        TempEnv env;
        auto* view = new Halves;
        QTimer::singleShot(200, view, [view] { view->window()->close(); });
        QVERIFY(snapshot(view, QSize(100, 100), env.path(u"w.png"_s))
            == SnapshotFailure::Reason::closed);
        QVERIFY(!QFile::exists(env.path(u"w.png"_s)));
    }
};

TAVIO_TEST(SnapshotTest)
#include "SnapshotTest.moc"
