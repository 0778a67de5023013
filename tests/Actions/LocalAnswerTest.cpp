#include "Actions/LocalAnswer.h"
#include "Family/OdrinAnswers.h"
#include "support/TestMain.h"

#include <QScopeGuard>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

using Part = LocalQuestion::NyraPart;

Q_DECLARE_METATYPE(std::optional<LocalQuestion>)

namespace {

const QTimeZone paris("Europe/Paris");

// 23:30 in Paris: already the next day in a zone far east, still the same day in UTC-10.
QDateTime lateEvening()
{
    return QDateTime(QDate(2026, 3, 5), QTime(23, 30), paris);
}

QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), paris);
}

// Runs body once in the test session's own zone and once with the process in each of two zones
// far from Paris, so that nothing may lean on the computer's local time.
template<class Body> void inEveryZone(Body body)
{
    const QByteArray saved = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
    });
    for (const char* zone : { "", "Pacific/Kiritimati", "Pacific/Honolulu" }) {
        if (*zone) {
            qputenv("TZ", zone);
            tzset();
        }
        body();
        if (QTest::currentTestFailed()) {
            qWarning("failed with TZ=%s", zone);
            return;
        }
    }
}

FamilyButton open(const QString& title, VunApp app)
{
    return FamilyButton { title, app };
}

OdrinTasks exportOf(const QString& date)
{
    OdrinTasks tasks;
    tasks.date = date;
    tasks.open = 1;
    tasks.today = 1;
    OdrinTasks::Item item;
    item.text = u"Envoyer le devis"_s;
    item.due = u"aujourd’hui"_s;
    item.vault = u"Perso"_s;
    item.note = u"Clients/Ternavia.md"_s;
    item.link = u"odrin://open?vault=Perso&file=Clients/Ternavia.md"_s;
    tasks.tasks.append(item);
    return tasks;
}

Morning::Call call(const QString& who, const QString& id)
{
    return { who, *VunRef::make(VunRef::Kind::call, id) };
}

TavioNotification alert(const QString& title, int minute)
{
    return TavioNotification { .id = u"ntfy:"_s + title,
        .source = u"ops"_s,
        .title = title,
        .body = {},
        .level = Level::glance,
        .date = at(5, 10, minute),
        .tags = QStringList { u"ev:vps.alert"_s } };
}

LocalQuestion asked(LocalSource source, bool tomorrow = false, QSet<Part> parts = {})
{
    return { source, tomorrow, parts };
}

} // namespace

class LocalAnswerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sources()
    {
        QStringList raw;
        for (const LocalSource source : allLocalSources()) {
            raw.append(toString(source));
            QVERIFY(fromString<LocalSource>(toString(source)) == source);
        }
        QCOMPARE(raw,
            QStringList(
                { u"tasks"_s, u"late"_s, u"agenda"_s, u"ruddo"_s, u"nyra"_s, u"servers"_s }));
        QVERIFY(!fromString<LocalSource>(u"Tasks"_s));
        QCOMPARE(label(LocalSource::tasks), u"Odrin · tâches du jour"_s);
        QCOMPARE(label(LocalSource::late), u"Odrin · tâches en retard"_s);
        QCOMPARE(label(LocalSource::agenda), u"Agenda"_s);
        QCOMPARE(label(LocalSource::ruddo), u"Ruddo · lancements"_s);
        QCOMPARE(label(LocalSource::nyra), u"Nyra · messages, tickets, appels"_s);
        QCOMPARE(label(LocalSource::servers), u"surveillance des serveurs"_s);
        QCOMPARE(QString(dontKnow), u"Je ne sais pas"_s);
    }

    void questions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<LocalQuestion>>("expected");
        const auto row
            = [](const char* name, const QString& text, std::optional<LocalQuestion> expected) {
                  QTest::newRow(name) << text << expected;
              };
        const std::nullopt_t none = std::nullopt;
        row("empty", QString(), none);
        row("only punctuation", u" ?! … "_s, none);
        row("opener first", u"Ouvre mes tâches"_s, none);
        row("opener with accent", u"Arrête le minuteur"_s, none);
        row("opener later is no command", u"mes tâches, ouvre"_s, asked(LocalSource::tasks));
        row("opener needs the whole word", u"Ouvres-tu mes tâches ?"_s, asked(LocalSource::tasks));
        row("tasks", u"mes tâches"_s, asked(LocalSource::tasks));
        row("a faire anywhere", u"Qu'est-ce que j'ai à faire ?"_s, asked(LocalSource::tasks));
        row("todo", u"ma TODO list"_s, asked(LocalSource::tasks));
        row("odrin word", u"quoi dans Odrin ?"_s, asked(LocalSource::tasks));
        row("agenda tomorrow", u"Des réunions demain ?"_s, asked(LocalSource::agenda, true));
        row("agenda today", u"mon planning"_s, asked(LocalSource::agenda));
        row("hyphen splits words", u"rendez-vous demain ?"_s, asked(LocalSource::agenda, true));
        row("typographic apostrophe", u"l’évènement d’aujourd’hui"_s, asked(LocalSource::agenda));
        row("tomorrow only for agenda", u"Mes tâches de demain"_s, asked(LocalSource::tasks));
        row("a hyphen frees demain", u"agenda après-demain"_s, asked(LocalSource::agenda, true));
        row("servers first", u"Les serveurs ont-ils des tickets ?"_s, asked(LocalSource::servers));
        row("vps word", u"le VPS ?"_s, asked(LocalSource::servers));
        row("tickets before late", u"Tickets en retard ?"_s,
            asked(LocalSource::nyra, false, { Part::tickets }));
        row("messages and calls", u"Des messages WhatsApp ou des appels ?"_s,
            asked(LocalSource::nyra, false, { Part::messages, Part::calls }));
        row("nyra without parts", u"Quoi de neuf sur Nyra ?"_s, asked(LocalSource::nyra));
        row("runs word", u"Combien de runs aujourd'hui ?"_s, asked(LocalSource::ruddo));
        row("run needs the whole word", u"running ?"_s, none);
        row("agents", u"les agents ont fini ?"_s, asked(LocalSource::ruddo));
        row("ruddo before agenda", u"lancements à l'agenda"_s, asked(LocalSource::ruddo));
        row("agenda before late", u"réunions en retard"_s, asked(LocalSource::agenda));
        row("late", u"Tâches en retard ?"_s, asked(LocalSource::late));
        row("money is not late", u"Factures en retard ?"_s, none);
        row("payment is not late", u"paiements en retard, tâches"_s, asked(LocalSource::tasks));
        row("nothing known", u"Quel temps fait-il ?"_s, none);
    }

    void questions()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<LocalQuestion>, expected);
        const std::optional<LocalQuestion> got = localQuestion(text);
        QCOMPARE(got.has_value(), expected.has_value());
        if (!got)
            return;
        QCOMPARE(toString(got->source), toString(expected->source));
        QCOMPARE(got->tomorrow, expected->tomorrow);
        QVERIFY(got->parts == expected->parts);
    }

    void odrin()
    {
        inEveryZone([] {
            const QDateTime now = lateEvening();
            const QList<FamilyButton> openOdrin { open(u"Ouvrir Odrin"_s, VunApp::odrin) };
            for (const LocalSource source : { LocalSource::tasks, LocalSource::late }) {
                LocalFacts facts;
                QCOMPARE(localAnswer(asked(source), facts, now, paris),
                    (LocalAnswer { { u"Je ne sais pas : Odrin n’a pas encore posé ta liste. Ouvre "
                                     u"Odrin une fois."_s,
                                       openOdrin },
                        source, false }));

                facts.tasks = exportOf(u"2026-03-04"_s);
                QCOMPARE(localAnswer(asked(source), facts, now, paris),
                    (LocalAnswer { { u"Je ne sais pas : ta liste d’Odrin date du 2026-03-04. Ouvre "
                                     u"Odrin pour la mettre à jour."_s,
                                       openOdrin },
                        source, false }));

                // Today in Paris, whatever day the computer's own zone has reached.
                facts.tasks = exportOf(u"2026-03-05"_s);
                const LocalAnswer current = localAnswer(asked(source), facts, now, paris);
                const FamilyAnswer expected = source == LocalSource::tasks
                    ? odrinTasksAnswer(facts.tasks, now, paris)
                    : odrinLateAnswer(facts.tasks, now, paris);
                QCOMPARE(current, (LocalAnswer { expected, source, true }));
                QVERIFY(!current.answer.text.startsWith(u"Je ne sais pas"_s));
                QCOMPARE(std::count(current.answer.buttons.cbegin(), current.answer.buttons.cend(),
                             openOdrin.first()),
                    1);
            }
        });
    }

    void agenda()
    {
        inEveryZone([] {
            const QDateTime now = lateEvening();
            LocalFacts facts;
            QCOMPARE(localAnswer(asked(LocalSource::agenda), facts, now, paris),
                (LocalAnswer { { u"Je ne sais pas : je n’ai pas accès à ton agenda. Ajoute ton "
                                 u"agenda à calendar.sources, ou connecte Orbeline."_s,
                                   {} },
                    LocalSource::agenda, false }));

            facts.agenda = QList<DayEvent> {};
            QCOMPARE(localAnswer(asked(LocalSource::agenda, true), facts, now, paris).answer.text,
                u"Rien à ton agenda demain."_s);

            facts.agenda = QList<DayEvent> {
                // Tomorrow in Paris, still today in UTC: it belongs to the 6th.
                DayEvent { u"Revue"_s, at(6, 0, 30).toUTC() },
                DayEvent { u"Point équipe"_s, at(5, 9, 30).toUTC(), at(5, 10, 0).toUTC() },
                DayEvent { std::nullopt, QDateTime(QDate(2026, 3, 5), QTime(0, 0), paris),
                    std::nullopt, true },
            };
            const LocalAnswer today = localAnswer(asked(LocalSource::agenda), facts, now, paris);
            QCOMPARE(today,
                (LocalAnswer { { u"2 rendez-vous aujourd’hui :\n- journée · Occupé\n- 09:30 · "
                                 u"Point équipe"_s,
                                   {} },
                    LocalSource::agenda, true }));
            QCOMPARE(localAnswer(asked(LocalSource::agenda, true), facts, now, paris).answer.text,
                u"1 rendez-vous demain :\n- 00:30 · Revue"_s);
        });
    }

    void ruddo_data()
    {
        QTest::addColumn<std::optional<qint64>>("ok");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::newRow("runner silent")
            << std::optional<qint64>() << qint64(3)
            << u"Je ne sais pas : Ruddo ne répond pas sur cet ordinateur."_s << false;
        QTest::newRow("no run") << std::optional<qint64>(0) << qint64(0)
                                << u"Aucun lancement d’Ruddo aujourd’hui."_s << true;
        QTest::newRow("failures only") << std::optional<qint64>(0) << qint64(2)
                                       << u"Ruddo aujourd’hui : 0 réussis, 2 en échec."_s << true;
        QTest::newRow("one success")
            << std::optional<qint64>(1) << qint64(0) << u"Ruddo aujourd’hui : 1 réussi."_s << true;
        QTest::newRow("both") << std::optional<qint64>(4) << qint64(1)
                              << u"Ruddo aujourd’hui : 4 réussis, 1 en échec."_s << true;
    }

    void ruddo()
    {
        QFETCH(std::optional<qint64>, ok);
        QFETCH(qint64, failed);
        QFETCH(QString, text);
        QFETCH(bool, known);
        LocalFacts facts;
        facts.runsOK = ok;
        facts.runsFailed = failed;
        const QList<FamilyButton> buttons = known
            ? QList<FamilyButton> { open(u"Ouvrir Quennel"_s, VunApp::quennel) }
            : QList<FamilyButton> {};
        QCOMPARE(localAnswer(asked(LocalSource::ruddo), facts, lateEvening(), paris),
            (LocalAnswer { { text, buttons }, LocalSource::ruddo, known }));
    }

    void nyra()
    {
        const QDateTime now = lateEvening();
        const FamilyButton openNyra = open(u"Ouvrir Nyra"_s, VunApp::nyra);

        // Asked for all three parts; the tickets are unseen.
        LocalFacts facts;
        facts.unread = 2;
        QCOMPARE(localAnswer(asked(LocalSource::nyra), facts, now, paris),
            (LocalAnswer { { u"2 messages attendent ta réponse.\nAucun appel manqué "
                             u"aujourd’hui.\n(Je ne vois pas les tickets : Orbeline n’est pas "
                             u"connecté.)"_s,
                               { openNyra } },
                LocalSource::nyra, true }));

        // Only unseen parts: nothing is known.
        QCOMPARE(localAnswer(asked(LocalSource::nyra, false, { Part::messages, Part::tickets }),
                     LocalFacts {}, now, paris),
            (LocalAnswer { { u"Je ne sais pas : Orbeline n’est pas connecté, je ne vois pas les "
                             u"messages ni les tickets."_s,
                               { openNyra } },
                LocalSource::nyra, false }));

        // Long lists are cut at three: an ellipsis for tickets, a full stop for calls.
        facts = {};
        facts.unread = 0;
        facts.lateTickets = QStringList { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s };
        for (int i = 1; i <= 5; ++i)
            facts.calls.append(call(u"Nom %1"_s.arg(i), u"c%1"_s.arg(i)));
        const LocalAnswer full = localAnswer(asked(LocalSource::nyra), facts, now, paris);
        QCOMPARE(full.answer.text,
            u"Aucun message n’attend ta réponse.\n5 tickets en retard : A, B, C…\n5 appels manqués "
            u": Nom 1, Nom 2, Nom 3."_s);
        QCOMPARE(full.answer.buttons,
            (QList<FamilyButton> {
                { u"Rappeler Nom 1"_s, VunApp::nyra, *VunRef::make(VunRef::Kind::call, u"c1"_s) },
                { u"Rappeler Nom 2"_s, VunApp::nyra, *VunRef::make(VunRef::Kind::call, u"c2"_s) },
                { u"Rappeler Nom 3"_s, VunApp::nyra, *VunRef::make(VunRef::Kind::call, u"c3"_s) },
                openNyra }));
        QVERIFY(full.known);

        // Three tickets end with a full stop; an empty list says none is late.
        facts.lateTickets = QStringList { u"A"_s, u"B"_s, u"C"_s };
        QCOMPARE(localAnswer(asked(LocalSource::nyra, false, { Part::tickets }), facts, now, paris)
                     .answer.text,
            u"3 tickets en retard : A, B, C."_s);
        facts.lateTickets = QStringList {};
        QCOMPARE(localAnswer(asked(LocalSource::nyra, false, { Part::tickets }), facts, now, paris)
                     .answer.text,
            u"Aucun ticket en retard."_s);
        facts.unread = 1;
        QCOMPARE(localAnswer(asked(LocalSource::nyra, false, { Part::messages }), facts, now, paris)
                     .answer,
            (FamilyAnswer { u"1 message attend ta réponse."_s, { openNyra } }));
    }

    void servers()
    {
        const QDateTime now = lateEvening();
        LocalFacts facts;
        QCOMPARE(localAnswer(asked(LocalSource::servers), facts, now, paris),
            (LocalAnswer { { u"Je ne sais pas : la surveillance des serveurs n’arrive pas sur cet "
                             u"ordinateur."_s,
                               {} },
                LocalSource::servers, false }));
        facts.servers = QList<TavioNotification> {};
        QCOMPARE(localAnswer(asked(LocalSource::servers), facts, now, paris),
            (LocalAnswer { { u"Tout va bien : aucun problème en cours sur les serveurs."_s, {} },
                LocalSource::servers, true }));
        facts.servers = QList<TavioNotification> { alert(u"disque plein"_s, 5) };
        QCOMPARE(localAnswer(asked(LocalSource::servers), facts, now, paris).answer.text,
            u"1 problème en cours :\n- disque plein"_s);
    }

    void knownMeansNotDontKnow()
    {
        // Every answer without facts, for every source: known is false exactly when the text
        // says it does not know.
        for (const LocalSource source : allLocalSources()) {
            const LocalAnswer answer
                = localAnswer(asked(source), LocalFacts {}, lateEvening(), paris);
            QVERIFY(answer.source == source);
            QCOMPARE(answer.known, !answer.answer.text.startsWith(QString(dontKnow) + u" : "_s));
        }
    }
};

TAVIO_TEST(LocalAnswerTest)
#include "LocalAnswerTest.moc"
