// The welcome card's first week and its two buttons, and the reminders section over the real
// assistant's reminders file: caption, order, colours, completion and a refused save.
#include "../Assistant/AssistantRig.h"

#include "Notifications/Welcome.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/RemindersSection.h"
#include "Tavio/Notch/WelcomeCard.h"
#include "Tavio/Support/SettingsOpener.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

struct FakeSettings final : SettingsOpener {
    void show(SettingsSection section) override { shown.append(section); }
    QList<SettingsSection> shown;
};

void settle(QWidget& view)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        view.adjustSize();
        view.grab();
    }
}

QList<QWidget*> rows(const QWidget& section)
{
    QList<QWidget*> shown;
    for (QWidget* row : section.findChildren<QWidget*>(u"reminderRow"_s))
        if (row->isVisibleTo(&section))
            shown.append(row);
    return shown;
}

QString caption(const QWidget& section)
{
    for (QLabel* label : section.findChildren<QLabel*>(u"remindersCaption"_s))
        if (label->isVisibleTo(&section))
            return label->text();
    return {};
}

QStringList texts(const QWidget& section)
{
    QStringList list;
    for (QWidget* row : rows(section))
        list.append(row->findChild<QLabel*>(u"reminderText"_s)->text());
    return list;
}

} // namespace

class WelcomeRemindersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void welcomeVisibility_data()
    {
        QTest::addColumn<QVariant>("since");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("visible");
        const double now = TestClock::defaultStart().toSecsSinceEpoch();
        QTest::newRow("absent") << QVariant() << false << false;
        QTest::newRow("6 days 23 hours ago") << QVariant(now - (7 * 86400 - 3600)) << false << true;
        QTest::newRow("exactly 7 days ago") << QVariant(now - 7 * 86400.0) << false << false;
        QTest::newRow("in the future") << QVariant(now + 86400.0) << false << true;
        QTest::newRow("dismissed") << QVariant(now - 3600.0) << true << false;
    }
    void welcomeVisibility()
    {
        QFETCH(QVariant, since);
        QFETCH(bool, dismissed);
        QFETCH(bool, visible);
        AssistantRig rig;
        rig.defaults.set(Welcome::sinceKey, since);
        if (dismissed)
            rig.defaults.set(Welcome::dismissedKey, true);
        QWidget parent;
        WelcomeCard card(rig.defaults, rig.clock, nullptr, &parent);
        QCOMPARE(card.isVisibleTo(&parent), visible);
    }

    void understoodHidesForGood()
    {
        AssistantRig rig;
        rig.defaults.set(Welcome::sinceKey, double(TestClock::defaultStart().toSecsSinceEpoch()));
        FakeSettings settings;
        QWidget parent;
        auto* card = new WelcomeCard(rig.defaults, rig.clock, &settings, &parent);
        parent.resize(440, 300);
        settle(parent);
        QVERIFY(card->isVisibleTo(&parent));
        QCOMPARE(card->findChildren<QLabel*>(u"welcomeLine"_s).size(), Welcome::lines.size());
        QVERIFY(
            card->findChildren<QLabel*>(u"welcomeLine"_s).at(2)->text().contains(u"Alt+Espace"_s));

        QTest::mouseClick(card->findChild<QPushButton*>(u"welcomeSettings"_s), Qt::LeftButton);
        QVERIFY(settings.shown == QList<SettingsSection> { SettingsSection::general });

        QTest::mouseClick(card->findChild<QPushButton*>(u"welcomeDismiss"_s), Qt::LeftButton);
        QVERIFY(!card->isVisibleTo(&parent));
        // As after a restart: a new card over the file.
        Defaults again(rig.defaults.path());
        QWidget other;
        WelcomeCard fresh(again, rig.clock, &settings, &other);
        QVERIFY(!fresh.isVisibleTo(&other));
    }

    void emptyShowsTheHint()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        RemindersSection section(assistant, rig.clock);
        settle(section);
        QCOMPARE(caption(section), u"RAPPELS"_s);
        QCOMPARE(section.findChild<QLabel*>(u"remindersHint"_s)->text(),
            u"Aucun · Alt+Espace puis « rappelle-moi demain à 9h… »"_s);
        QVERIFY(rows(section).isEmpty());
    }

    void fiveGiveThreeRowsEarliestFirst()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        const QDateTime now = rig.clock.now();
        // Added out of order; one a minute overdue, the others ahead.
        QVERIFY(assistant.reminders().add(u"c"_s, now.addSecs(7200)));
        QVERIFY(assistant.reminders().add(u"a"_s, now.addSecs(-60)));
        QVERIFY(assistant.reminders().add(u"e"_s, now.addSecs(4 * 86400)));
        QVERIFY(assistant.reminders().add(u"b"_s, now.addSecs(3600)));
        QVERIFY(assistant.reminders().add(u"d"_s, now.addSecs(86400)));
        RemindersSection section(assistant, rig.clock);
        settle(section);
        QCOMPARE(caption(section), u"RAPPELS · 5"_s);
        QCOMPARE(texts(section), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        const auto whenColour = [&](int row) {
            return rows(section)
                .at(row)
                ->findChild<QLabel*>(u"reminderWhen"_s)
                ->palette()
                .color(QPalette::WindowText);
        };
        QCOMPARE(whenColour(0), NotchColors::warmRed);
        QCOMPARE(whenColour(1), NotchColors::white(0.55));
        auto* done = rows(section).at(0)->findChild<QToolButton*>(u"reminderDone"_s);
        QCOMPARE(done->toolTip(), u"Fait"_s);
        QCOMPARE(done->accessibleName(), u"Marquer « a » comme fait"_s);
    }

    void completingMovesTheNextUpAndARefusedSaveKeepsTheRow()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        const QDateTime now = rig.clock.now();
        for (int i = 1; i <= 4; ++i)
            QVERIFY(assistant.reminders().add(u"r%1"_s.arg(i), now.addSecs(3600 * i)));
        RemindersSection section(assistant, rig.clock);
        settle(section);
        QCOMPARE(texts(section), (QStringList { u"r1"_s, u"r2"_s, u"r3"_s }));

        const QString file = rig.env.support() + u"/Tavio/reminders.json"_s;
        const QByteArray good = rig.env.readFile(file);
        QVERIFY(rig.env.writeFile(file, "[ illisible"));
        QTest::mouseClick(
            rows(section).at(0)->findChild<QToolButton*>(u"reminderDone"_s), Qt::LeftButton);
        settle(section);
        QCOMPARE(texts(section), (QStringList { u"r1"_s, u"r2"_s, u"r3"_s }));
        QCOMPARE(caption(section), u"RAPPELS · 4"_s);
        QVERIFY(assistant.saveError());
        QVERIFY(rig.env.readFile(file) == "[ illisible");

        QVERIFY(rig.env.writeFile(file, good));
        QTest::mouseClick(
            rows(section).at(0)->findChild<QToolButton*>(u"reminderDone"_s), Qt::LeftButton);
        settle(section);
        QCOMPARE(texts(section), (QStringList { u"r2"_s, u"r3"_s, u"r4"_s }));
        QCOMPARE(caption(section), u"RAPPELS · 3"_s);
        QVERIFY(!assistant.saveError());
    }
};

TAVIO_TEST(WelcomeRemindersTest)
#include "WelcomeRemindersTest.moc"
