// The focus row over the assistant, rendered: its two shapes, its countdown and its buttons.
#include "AssistantRig.h"

#include "Tavio/Summaries/ConcentrationRow.h"
#include "Tavio/Support/Pill.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList texts(const ConcentrationRow& row)
{
    QList<QWidget*> shown;
    for (QWidget* child : row.findChildren<QWidget*>())
        if (child->isVisible() && (qobject_cast<QLabel*>(child) || qobject_cast<Pill*>(child)))
            shown.append(child);
    std::sort(shown.begin(), shown.end(),
        [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    QStringList result;
    for (const QWidget* child : shown)
        result.append(qobject_cast<const QLabel*>(child)
                ? qobject_cast<const QLabel*>(child)->text()
                : qobject_cast<const Pill*>(child)->text());
    return result;
}

Pill* pill(const ConcentrationRow& row, const QString& text)
{
    for (Pill* found : row.findChildren<Pill*>())
        if (found->isVisible() && found->text() == text)
            return found;
    return nullptr;
}

QLabel* labelOf(const ConcentrationRow& row, const QString& text)
{
    for (QLabel* found : row.findChildren<QLabel*>())
        if (found->isVisible() && found->text() == text)
            return found;
    return nullptr;
}

bool hasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 8 && qAbs(pixel.green() - colour.green()) < 8
                && qAbs(pixel.blue() - colour.blue()) < 8)
                return true;
        }
    return false;
}

} // namespace

class ConcentrationRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothShapesAndTheirButtons()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        ConcentrationRow row(assistant);
        QPalette dark = row.palette();
        dark.setColor(QPalette::Window, Qt::black);
        row.setPalette(dark);
        row.setAutoFillBackground(true);
        row.resize(560, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));

        QCOMPARE(texts(row),
            QStringList({ u"Concentration"_s, u"les cartes attendent, les urgences passent"_s,
                u"25 min"_s, u"50 min"_s }));
        const QFont title = labelOf(row, u"Concentration"_s)->font();
        QCOMPARE(title.pixelSize(), 13);
        QCOMPARE(title.weight(), QFont::DemiBold);
        QCOMPARE(
            labelOf(row, u"les cartes attendent, les urgences passent"_s)->font().pixelSize(), 12);
        QVERIFY(!hasColour(row.grab().toImage(), ConcentrationRow::amber));

        QTest::mouseClick(pill(row, u"25 min"_s), Qt::LeftButton);
        QCOMPARE(assistant.availability().concentration().until,
            std::optional(rig.clock.now().addSecs(1500)));
        QCOMPARE(texts(row),
            QStringList({ u"Concentration"_s, u"25:00"_s, u"seules les urgences passent"_s,
                u"Arrêter"_s }));
        QVERIFY(!pill(row, u"25 min"_s) && !pill(row, u"50 min"_s));
        QLabel* countdown = labelOf(row, u"25:00"_s);
        QCOMPARE(countdown->font().weight(), QFont::DemiBold);
        QCOMPARE(countdown->palette().color(QPalette::WindowText), ConcentrationRow::amber);
        QVERIFY(hasColour(row.grab().toImage(), ConcentrationRow::amber));

        // The row's own second ticks the countdown.
        rig.clock.advance(61000);
        QTRY_COMPARE_WITH_TIMEOUT(row.countdownText(), u"23:59"_s, 3000);
        // At the end, before the assistant's clean-up: still running, at zero.
        rig.clock.advance(1439000);
        QTRY_COMPARE_WITH_TIMEOUT(row.countdownText(), u"0:00"_s, 3000);
        QVERIFY(pill(row, u"Arrêter"_s));

        QTest::mouseClick(pill(row, u"Arrêter"_s), Qt::LeftButton);
        QVERIFY(!assistant.availability().concentration().until);
        QVERIFY(pill(row, u"25 min"_s) && pill(row, u"50 min"_s));
        QVERIFY(row.countdownText().isEmpty());
    }

    // Narrower than its texts, the row wraps its line instead of cutting it.
    void lineWrapsWhenNarrow()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        ConcentrationRow row(assistant);
        row.resize(330, row.heightForWidth(330));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCoreApplication::processEvents();
        QLabel* line = labelOf(row, u"les cartes attendent, les urgences passent"_s);
        QVERIFY(line);
        QVERIFY(line->wordWrap());
        // Two lines, all of them shown, clear of the buttons.
        QVERIFY(line->height() >= line->heightForWidth(line->width()));
        QVERIFY(line->heightForWidth(line->width()) > line->fontMetrics().lineSpacing());
        QVERIFY(row.height() >= line->geometry().bottom());
        QVERIFY(line->geometry().right() < pill(row, u"25 min"_s)->geometry().left());
    }
};

TAVIO_TEST(ConcentrationRowTest)
#include "ConcentrationRowTest.moc"
