#include "Tavio/Summaries/MorningCard.h"
#include "Tavio/Summaries/MorningModel.h"

#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "Runner/RunnerClient.h"

#include "support/FakeCalendarSource.h"
#include "support/FakeWorkspace.h"
#include "support/MemorySecretStore.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(int hour)
{
    return QDateTime(QDate(2025, 6, 3), QTime(hour, 0), QTimeZone::utc());
}

struct MorningCardRig {
    TempEnv env;
    TestClock clock { at(8) };
    Defaults defaults { env.path(u"defaults.json"_s) };
    MemorySecretStore secrets;
    HubClient hub { secrets, clock };
    FakeCalendarSource calendar;
    FakeWorkspace workspace;
    RunnerClient runner;
    MorningModel model { MorningModel::Services { clock, defaults, hub, calendar, runner } };
    int beeps = 0;
    MorningCard card { model, workspace, clock, [this] { ++beeps; } };

    QStringList texts() const
    {
        QStringList found;
        for (const QObject* child : card.findChildren<QObject*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(child))
                found.append(label->text());
            else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
                found.append(button->text());
        }
        return found;
    }
};

Morning::Call call(int n)
{
    return Morning::Call { u"Appelant %1"_s.arg(n),
        *VunRef::make(VunRef::Kind::call, u"c%1"_s.arg(n)) };
}

} // namespace

class MorningCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesOfTheMessagingAndNightGroups()
    {
        Morning summary(at(8));
        QVERIFY(MorningCard::nyraLines(summary).isEmpty());
        summary.unread = 0;
        QVERIFY(MorningCard::nyraLines(summary).isEmpty());
        summary.unread = 1;
        summary.lateTickets = { u"T-1 · A"_s };
        QCOMPARE(MorningCard::nyraLines(summary)[0].title, u"1 message attend ta réponse"_s);
        QCOMPARE(MorningCard::nyraLines(summary)[1].title, u"1 ticket en retard : T-1 · A"_s);
        summary.unread = 2;
        summary.lateTickets = { u"T-1 · A"_s, u"T-2 · B"_s, u"T-3 · C"_s };
        summary.calls = { call(1), call(2), call(3), call(4), call(5) };
        QStringList titles;
        for (const FamilyButton& button : MorningCard::nyraLines(summary))
            titles.append(button.title);
        QCOMPARE(titles,
            (QStringList { u"2 messages attendent ta réponse"_s,
                u"3 tickets en retard : T-1 · A, T-2 · B"_s,
                u"Appel manqué : Appelant 1 · Rappeler"_s,
                u"Appel manqué : Appelant 2 · Rappeler"_s,
                u"Appel manqué : Appelant 3 · Rappeler"_s, u"et 2 autres appels manqués"_s }));
        QCOMPARE(MorningCard::nyraLines(summary)[2].ref, call(1).ref);
        QVERIFY(!MorningCard::nyraLines(summary)[5].ref);

        QVERIFY(MorningCard::nightLines(summary).isEmpty());
        summary.releases = { u"v1"_s, u"v2"_s };
        QCOMPARE(MorningCard::nightLines(summary),
            (QStringList { u"Publiée : v1"_s, u"Publiée : v2"_s }));
        const QList<std::tuple<qint64, qint64, QString>> runs {
            { 3, 1, u"Ruddo : 3 réussis, 1 en échec"_s },
            { 0, 2, u"Ruddo : 0 réussi, 2 en échec"_s }, { 1, 0, u"Ruddo : 1 réussi"_s }
        };
        for (const auto& [ok, failed, text] : runs) {
            summary.runsOK = ok;
            summary.runsFailed = failed;
            QCOMPARE(MorningCard::nightLines(summary).first(), text);
        }
    }

    void drawsTheSummary()
    {
        MorningCardRig rig;
        QVERIFY(rig.card.isHidden());
        QVERIFY(rig.texts().isEmpty());

        Morning summary(at(8));
        for (int i = 0; i < 7; ++i)
            summary.agenda.append(
                DayEvent { u"Réunion %1"_s.arg(i), at(9 + i), at(10 + i), false });
        summary.agenda.prepend(DayEvent { std::nullopt, at(0), at(24), true });
        for (int i = 0; i < 5; ++i)
            summary.odrin.append(OdrinTasks::Item { u"Tâche %1"_s.arg(i), u"aujourd'hui"_s, i == 0,
                u"Coffre"_s, u"Note"_s, u"https://ailleurs.fr/"_s });
        summary.servers = QList<TavioNotification> {};
        rig.model.publish(summary);
        rig.card.resize(360, 700);
        rig.card.show();
        QCoreApplication::processEvents();
        QVERIFY(!rig.card.isHidden());
        const QStringList texts = rig.texts();
        QVERIFY(texts.contains(u"journée · Occupé"_s));
        QVERIFY(texts.contains(u"AUJOURD’HUI"_s));
        QCOMPARE(texts.filter(u"Réunion"_s).size(), 4);
        QVERIFY(texts.contains(u"En retard · Tâche 0"_s));
        QVERIFY(texts.contains(u"Tâche 3"_s));
        QVERIFY(!texts.contains(u"Tâche 4"_s));
        QVERIFY(texts.contains(u"et 1 autres tâches"_s));
        QVERIFY(texts.contains(u"SERVEURS"_s));
        QVERIFY(!texts.contains(u"NYRA"_s));
        QVERIFY(!texts.contains(u"CETTE NUIT"_s));
        QVERIFY(!rig.card.grab().isNull());

        // A task without a link of the notes app still brings the notes app up; missing, a beep.
        for (QAbstractButton* button : rig.card.findChildren<QAbstractButton*>())
            if (button->text() == u"Tâche 3"_s)
                button->click();
        QCOMPARE(rig.beeps, 1);
        rig.workspace.install(u"fr.vun.odrin"_s, u"/usr/share/applications/fr.vun.odrin.desktop"_s);
        for (QAbstractButton* button : rig.card.findChildren<QAbstractButton*>())
            if (button->text() == u"Tâche 3"_s)
                button->click();
        QCOMPARE(rig.workspace.opened().size(), 1);
        QVERIFY(rig.workspace.opened()[0].url.isEmpty());

        for (QAbstractButton* button : rig.card.findChildren<QAbstractButton*>())
            if (button->accessibleName() == u"Fermer le résumé du matin"_s)
                button->click();
        QVERIFY(!rig.model.summary());
        QVERIFY(rig.card.isHidden());
    }

    void emptyStates()
    {
        MorningCardRig rig;
        Morning summary(at(8));
        rig.model.publish(summary);
        QVERIFY(rig.texts().contains(u"Rien ne t’attend ce matin. Belle journée !"_s));
        summary.notes = { MorningModel::runnerNote };
        rig.model.publish(summary);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList texts = rig.texts();
        QVERIFY(texts.contains(u"Rien pour l’instant."_s));
        QVERIFY(texts.contains(MorningModel::runnerNote));
        QVERIFY(!texts.contains(u"Rien ne t’attend ce matin. Belle journée !"_s));
    }
};

TAVIO_TEST(MorningCardTest)

#include "MorningCardTest.moc"
