// "tavio --toast-snapshot", run as the real program: the picture, the side, the exit statuses.
#include "Tavio/Notch/ToastSnapshot.h"
#include "Tavio/Notch/ToastCard.h"
#include "Tavio/Notch/ToastStackView.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run snapshot(const QStringList& arguments)
{
    QProcess process;
    process.start(
        QStringLiteral(TAVIO_EXECUTABLE), QStringList { u"--toast-snapshot"_s } + arguments);
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool near(QRgb pixel, const QColor& colour, int tolerance = 24)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance
        && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

bool dark(QRgb pixel)
{
    return qRed(pixel) < 30 && qGreen(pixel) < 30 && qBlue(pixel) < 30;
}

// The centre of a widget of the sample stack, in the picture's pixels.
QPoint centreOf(const QWidget* widget, const QWidget* stack)
{
    return widget->mapTo(stack, widget->rect().center()) * 2;
}

} // namespace

class ToastSnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsTheSamples_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("left");
        QTest::newRow("right by default") << QString() << false;
        QTest::newRow("left") << u"left"_s << true;
        QTest::newRow("another word") << u"gauche"_s << false;
        QTest::newRow("not exactly left") << u"Left"_s << false;
    }
    void drawsTheSamples()
    {
        QFETCH(QString, side);
        QFETCH(bool, left);
        TempEnv env;
        const QString path = env.path(u"cartes.png"_s);
        QStringList arguments { path };
        if (!side.isEmpty())
            arguments.append(side);
        const Run run = snapshot(arguments);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, (path + u'\n').toLocal8Bit());
        QImage image(path, "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(744, 840));

        // Laid out as the program lays them out.
        ToastStackView stack(ToastSnapshot::sampleStack(), left, ToastActions(), true);
        stack.resize(372, 420);
        stack.finishAnimations();
        QCOMPARE(stack.cards().constFirst()->item().id, u"s3"_s);
        // The approval on top: its approve button filled with the interrupts' red.
        const auto* approve = stack.cards().constFirst()->findChild<QAbstractButton*>(u"action0"_s);
        QVERIFY(approve);
        // Beside its label, inside the capsule's padding.
        const QPoint fill = approve->mapTo(&stack, QPoint(5, approve->height() / 2)) * 2;
        QVERIFY(near(image.pixel(fill), ToastCard::accent(stack.cards().constFirst()->item())));
        // The folded button on the chosen side, the gradient on the other.
        const QAbstractButton* folded = stack.foldedButton();
        QVERIFY(folded->isVisibleTo(&stack));
        const QPoint button = centreOf(folded, &stack);
        const QPoint mirror(744 - button.x(), button.y());
        QVERIFY(dark(image.pixel(button)));
        QVERIFY(!dark(image.pixel(mirror)));
        QCOMPARE(button.x() < 372, left);
    }

    void usageWithoutAFile()
    {
        const Run run = snapshot({});
        QCOMPARE(run.status, 64);
        QCOMPARE(run.err, QByteArray("usage: Tavio --toast-snapshot <file.png> [left]\n"));
        QVERIFY(run.out.isEmpty());
    }

    void unwritablePath()
    {
        TempEnv env;
        // A file where the folder should be: no one can write under it, not even root.
        QVERIFY(env.writeFile(u"pas-un-dossier"_s, "x"));
        const Run run = snapshot({ env.path(u"pas-un-dossier/cartes.png"_s) });
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
    }
};

TAVIO_TEST(ToastSnapshotTest)
#include "ToastSnapshotTest.moc"
