// The glance under the notch, over the real assistant in a temporary home: each kind's buttons,
// their fills and order, the detail line, and what each button asks of the assistant.
#include "../Assistant/AssistantRig.h"

#include "Base/Uuid.h"
#include "Family/OdrinTasks.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Notch/GlanceView.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Support/Pill.h"
#include "support/FakePasteboard.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What an agent heard: each answer it was given, in order.
struct Agent {
    QList<bool> answers;
    MCPHub::ConfirmDone done()
    {
        // The callback writes to this object through its address, so a copy of the Agent would not
        // see the answers. An empty list means the ask is still open.
        return [this](bool allowed) { answers.append(allowed); };
    }
};

// The pasteboard, runner and connector are declared above the assistant reference because its
// initialiser calls start(), which passes their addresses on; moved below it, they would not be
// built yet.
struct GlanceRig : AssistantRig {
    FakePasteboard pasteboard;
    // The runner's key file is never written.
    RunnerClient runner { RunnerClient::defaultBaseURL(), env.home() + u"/absent/api_key"_s };
    Connector connector { secrets, pasteboard, workspace, defaults, hub, runner, clock };
    Assistant& assistant;

    GlanceRig()
        : assistant(start())
    {
    }
    Assistant& start()
    {
        AssistantServices given = services();
        given.connector = &connector;
        given.runner = &runner;
        return make(given);
    }
};

// "Titre:fill" for each button, left to right; fill is "red", "amber" or "-".
QStringList described(const GlanceView& view)
{
    QStringList list;
    // Starts at -1 so that a first pill at 0 is accepted. Equal positions fail the check below,
    // which is what pills without a layout would give, so the view needs layOut() first. The
    // marker then shows up as the compared list.
    int x = -1;
    for (const Pill* pill : view.pills()) {
        // Left to right on screen as in the list.
        if (pill->x() <= x)
            return { u"out of order"_s };
        x = pill->x();
        // A fill outside the two known colours is given by its own name, so an unexpected one can
        // be read in the failure message.
        const QString fill = !pill->fill()          ? u"-"_s
            : *pill->fill() == NotchColors::warmRed ? u"red"_s
            : *pill->fill() == NotchColors::amber   ? u"amber"_s
                                                    : pill->fill()->name();
        list.append(pill->text() + u':' + fill);
    }
    return list;
}

void layOut(GlanceView& view, int width = 560)
{
    // The view is not shown, so grab() is what makes the pending layout run; without it the pills
    // and labels would have no final geometry for the checks and clicks.
    view.resize(width, 64);
    view.grab();
}

Pill* button(const GlanceView& view, const QString& title)
{
    for (Pill* pill : view.pills())
        if (pill->text() == title)
            return pill;
    return nullptr;
}

const QString reminderUuid = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;

} // namespace

class GlanceViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonsByKind_data()
    {
        QTest::addColumn<QString>("id");
        // Cast to Level in the test: the rows named interrupt use 3, the rows named glance use 2.
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("source");
        const QStringList approval { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };
        QTest::newRow("agent's ask, an interrupt")
            << u"mcp:1"_s << 3 << QStringList() << QString()
            << QStringList { u"Autoriser une fois:red"_s, u"Autoriser pour la session:-"_s,
                   u"Refuser:-"_s, u"Toujours pour cet agent:-"_s }
            << u"Forge"_s;
        QTest::newRow("own reminder, an interrupt")
            << u"rappel:"_s + reminderUuid + u":1748858460:ABCDEF12"_s << 3 << QStringList()
            << QString() << QStringList { u"Fait:red"_s, u"Dans 10 min:-"_s, u"Demain 9h:-"_s }
            << u"Forge"_s;
        // One row per prefix, named after it. These are the rows where an item at level 2 has a
        // filled button: amber on Voir, where a link's Ouvrir has none.
        for (const char* prefix : { "tavio:dayend-", "tavio:morning-", "tavio:money-" })
            QTest::newRow(prefix) << QString::fromLatin1(prefix) + u"1748858460"_s << 2
                                  << QStringList() << QString()
                                  << QStringList { u"Voir:amber"_s, u"OK:-"_s } << u"Forge"_s;
        // Level 3, yet nothing is red and the last button is OK, not Plus tard: the fold prefix
        // outweighs the level.
        QTest::newRow("folded burst") << u"fold:zulk"_s << 3 << QStringList() << QString()
                                      << QStringList { u"Voir:-"_s, u"OK:-"_s } << u"Forge"_s;
        // The item has a link as well, but the two actions replace Ouvrir. At level 3 the last
        // button is Plus tard; the next row, at level 2, ends in OK and loses the red.
        QTest::newRow("two actions, an interrupt")
            << u"ntfy:7"_s << 3 << approval << u"https://hub.vun.fr/x"_s
            << QStringList { u"Approuver:red"_s, u"Refuser:-"_s, u"Plus tard:-"_s } << u"Ruddo"_s;
        QTest::newRow("two actions, a glance")
            << u"ntfy:7"_s << 2 << approval << QString()
            << QStringList { u"Approuver:-"_s, u"Refuser:-"_s, u"OK:-"_s } << u"Ruddo"_s;
        // The same tags on another topic: a plain message, opened by its link.
        QTest::newRow("approval tags from another topic")
            << u"ntfy:7"_s << 3 << approval << u"https://hub.vun.fr/x"_s
            << QStringList { u"Ouvrir:red"_s, u"Plus tard:-"_s } << u"Forge"_s;
        // This run tag yields its action although the source is Forge, whereas the approval tags
        // above are ignored for that source.
        QTest::newRow("open action")
            << u"ntfy:8"_s << 2 << QStringList { u"ev:zulk-task.failed"_s, u"run:r1"_s }
            << QString() << QStringList { u"Voir le run:-"_s, u"OK:-"_s } << u"Forge"_s;
        QTest::newRow("a link, a glance")
            << u"ntfy:9"_s << 2 << QStringList() << u"https://hub.vun.fr/x"_s
            << QStringList { u"Ouvrir:-"_s, u"OK:-"_s } << u"Forge"_s;
        QTest::newRow("a link, an interrupt")
            << u"ntfy:9"_s << 3 << QStringList() << u"https://hub.vun.fr/x"_s
            << QStringList { u"Ouvrir:red"_s, u"Plus tard:-"_s } << u"Forge"_s;
        // With neither action nor link, just the way to dismiss is left, OK here and Plus tard at
        // level 3, where it still gets no red.
        QTest::newRow("nowhere to open") << u"ntfy:10"_s << 2 << QStringList() << QString()
                                         << QStringList { u"OK:-"_s } << u"Forge"_s;
        QTest::newRow("nowhere to open, an interrupt")
            << u"ntfy:10"_s << 3 << QStringList() << QString() << QStringList { u"Plus tard:-"_s }
            << u"Forge"_s;
    }
    void buttonsByKind()
    {
        QFETCH(QString, id);
        QFETCH(int, level);
        QFETCH(QStringList, tags);
        QFETCH(QString, url);
        QFETCH(QStringList, buttons);
        QFETCH(QString, source);
        GlanceRig rig;
        TavioNotification item = note(id, Level(level), u"Titre"_s, source);
        // Tags and link are assigned when the row has them; otherwise the fields stay as note()
        // left them, not set to an empty value.
        if (!tags.isEmpty())
            item.tags = tags;
        if (!url.isEmpty())
            item.url = QUrl(url);
        GlanceView view(rig.assistant, item);
        layOut(view);
        QCOMPARE(described(view), buttons);
        QCOMPARE(view.findChild<Pill*>(u"glanceButton0"_s), view.pills().first());
    }

    void detailLine_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("approval");
        QTest::addColumn<QString>("detail");
        QTest::newRow("all parts") << u"Lisa"_s << u"Corps"_s << false << u"Forge · Lisa · Corps"_s;
        QTest::newRow("no sender, no body") << QString() << QString() << false << u"Forge"_s;
        // An empty string that is not null, unlike QString() above: the sender is then assigned
        // but empty, and it must leave no doubled separator.
        QTest::newRow("empty sender") << u""_s << u"Corps"_s << false << u"Forge · Corps"_s;
        // For an approval, the host of the server in sources.json and the id after "approval:" go
        // in between source and sender: ap_42 becomes "demande ap_42". The source is Forge here,
        // for which buttonsByKind expects no approval buttons.
        QTest::newRow("an approval's origin")
            << u"Quennel"_s << u"Projet"_s << true
            << u"Forge · push.vun.fr · demande ap_42 · Quennel · Projet"_s;
    }
    void detailLine()
    {
        QFETCH(QString, sender);
        QFETCH(QString, body);
        QFETCH(bool, approval);
        QFETCH(QString, detail);
        AssistantRig rig;
        rig.env.writeFile(rig.env.support() + u"/Tavio/sources.json"_s,
            "{\"ntfy\": {\"server\": \"https://push.vun.fr\", \"topics\": [\"tavio\"]}}");
        Assistant& assistant = rig.make();
        TavioNotification item = note(u"ntfy:12"_s, Level::glance, u"Titre"_s, u"Forge"_s);
        item.body = body;
        // isNull() and not isEmpty(), to keep the empty-sender row apart from the row without one.
        if (!sender.isNull())
            item.sender = sender;
        if (approval)
            item.tags = QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };
        GlanceView view(assistant, item);
        layOut(view, 900);
        QCOMPARE(view.detailLabel()->text(), detail);
        QCOMPARE(view.titleLabel()->text(), u"Titre"_s);
    }

    void longTitleIsCutButtonsKeepTheirSize()
    {
        GlanceRig rig;
        const QString title = u"Une très longue ligne de titre "_s.repeated(6);
        TavioNotification item = note(u"mcp:9"_s, Level::interrupt, title);
        GlanceView view(rig.assistant, item);
        // The four answers need more than the glance's 560: the shape gives them their room.
        const int width = int(GlanceView::leastWidth(rig.assistant, item));
        QVERIFY(width > 560);
        layOut(view, width);
        // The label's text itself is the cut one, ellipsis included, so its length can be compared
        // with the full title.
        const QString shown = view.titleLabel()->text();
        QVERIFY(shown.endsWith(u"…"_s));
        QVERIFY(shown.size() < title.size());
        for (const Pill* pill : view.pills()) {
            // The title gives way, not the buttons: each keeps its size hint. right() is the last
            // pixel inside, so below width means wholly within the view.
            QCOMPARE(pill->size(), pill->sizeHint());
            QVERIFY(pill->geometry().right() < width);
        }
        // With the first pill at x 200 the title's last pixel may be at 191 at most, which leaves
        // a gap of 8 columns.
        QVERIFY(view.titleLabel()->geometry().right() < view.pills().first()->x() - 8);
    }

    void eachAskButtonGivesItsAnswer_data()
    {
        QTest::addColumn<QString>("title");
        // Answers expected by the first ask and by the second, which has the same agent and tool.
        // An empty list means not answered.
        QTest::addColumn<QList<bool>>("first");
        QTest::addColumn<QList<bool>>("second");
        QTest::addColumn<bool>("granted");
        QTest::newRow("once") << u"Autoriser une fois"_s << QList<bool> { true } << QList<bool>()
                              << false;
        QTest::newRow("refuse") << u"Refuser"_s << QList<bool> { false } << QList<bool>() << false;
        // A grant for the session or for good also answers the waiting ask for the same tool,
        // hence the true in the second list; answering once or refusing leaves that ask open.
        QTest::newRow("session") << u"Autoriser pour la session"_s << QList<bool> { true }
                                 << QList<bool> { true } << true;
        QTest::newRow("always") << u"Toujours pour cet agent"_s << QList<bool> { true }
                                << QList<bool> { true } << true;
    }
    void eachAskButtonGivesItsAnswer()
    {
        QFETCH(QString, title);
        QFETCH(QList<bool>, first);
        QFETCH(QList<bool>, second);
        QFETCH(bool, granted);
        GlanceRig rig;
        Agent one, two, other;
        rig.assistant.approvals().confirmMCP(
            MCPAsk { u"claude-code"_s, u"fs_ecrire"_s, u"x"_s }, one.done());
        rig.assistant.approvals().confirmMCP(
            MCPAsk { u"claude-code"_s, u"fs_ecrire"_s, u"y"_s }, two.done());
        // Same agent, another tool: it must stay unanswered whichever button is pressed, which
        // shows that a grant covers one tool and not the agent as a whole.
        rig.assistant.approvals().confirmMCP(
            MCPAsk { u"claude-code"_s, u"git_pousser"_s, u"z"_s }, other.done());
        QVERIFY(rig.assistant.notices().glance());
        const QString firstID = rig.assistant.notices().glance()->id;
        const MCPRules before = rig.connector.rules();
        GlanceView view(rig.assistant, *rig.assistant.notices().glance());
        layOut(view);
        QTest::mouseClick(button(view, title), Qt::LeftButton);
        QCOMPARE(one.answers, first);
        QCOMPARE(two.answers, second);
        QCOMPARE(other.answers, QList<bool>());
        // The two grants are kept apart: the session one appears in session() and leaves rules()
        // unchanged, the lasting one changes rules() and is absent from session().
        QCOMPARE(rig.connector.session().contains(MCPGrant { u"claude-code"_s, u"fs_ecrire"_s }),
            granted && title.contains(u"session"_s));
        QCOMPARE(rig.connector.rules() != before, granted && title.contains(u"Toujours"_s));
        // The next ask is the glance now; this view's buttons act on nothing any more.
        QVERIFY(rig.assistant.notices().glance()->id != firstID);
        // The view is still bound to the answered ask, while a different ask is on display.
        // Pressing all four again must neither answer that one nor add to the first agent's list.
        for (Pill* pill : view.pills())
            QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(one.answers, first);
        QCOMPARE(other.answers, QList<bool>());
        // Three asks were made: one answered leaves 2, and two answered by a grant leave 1.
        QCOMPARE(rig.assistant.approvals().asks().count(), second.isEmpty() ? 2 : 1);
    }

    void reminderButtons()
    {
        GlanceRig rig;
        const QDateTime start = rig.clock.now();
        QVERIFY(rig.assistant.reminders().add(u"Pain"_s, start.addSecs(60)));
        const QUuid id = rig.assistant.reminders().all().first().id;
        rig.advance(61000);
        QVERIFY(rig.assistant.notices().glance());
        QCOMPARE(Reminders::reminderID(rig.assistant.notices().glance()->id), id);
        {
            GlanceView view(rig.assistant, *rig.assistant.notices().glance());
            layOut(view);
            QTest::mouseClick(button(view, u"Dans 10 min"_s), Qt::LeftButton);
        }
        QVERIFY(!rig.assistant.notices().glance());
        // Counted from the moment of the click, not from the old due time: the clock is 61 seconds
        // past start, so the new due time is start plus 661 seconds, not 660.
        QCOMPARE(rig.assistant.reminders().all().first().due, rig.clock.now().addSecs(600));

        // 601 seconds pass the postponed time by one second, and the same reminder comes back as a
        // glance.
        rig.advance(601000);
        QVERIFY(rig.assistant.notices().glance());
        {
            GlanceView view(rig.assistant, *rig.assistant.notices().glance());
            layOut(view);
            QTest::mouseClick(button(view, u"Demain 9h"_s), Qt::LeftButton);
        }
        QCOMPARE(
            rig.assistant.reminders().all().first().due, Reminders::tomorrowNine(rig.clock.now()));
        QVERIFY(!rig.assistant.notices().glance());
    }

    void notesTaskButtons()
    {
        AssistantRig rig;
        OdrinTasks exported;
        exported.date = u"2025-06-02"_s;
        OdrinTasks::Item item { u"Relire le devis"_s, u"aujourd'hui"_s, false, u"Coffre"_s,
            u"Note"_s, u"odrin://note/devis"_s };
        item.due_at = u"2025-06-02T10:05:00Z"_s;
        exported.tasks = { item };
        // The export must be on disk before make(): the glance is expected as soon as the
        // assistant exists.
        QVERIFY(rig.env.writeFile(
            OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()));
        rig.workspace.setHandler(u"odrin"_s, u"odrin.desktop"_s);
        Assistant& assistant = rig.make();
        QVERIFY(assistant.notices().glance());
        GlanceView view(assistant, *assistant.notices().glance());
        layOut(view);
        QVERIFY(GlanceView::kind(assistant, view.item()) == GlanceView::Kind::odrinTask);
        QCOMPARE(described(view),
            (QStringList { u"Ouvrir dans Odrin:amber"_s, u"Reporter 15 min:-"_s }));
        QTest::mouseClick(button(view, u"Ouvrir dans Odrin"_s), Qt::LeftButton);
        QCOMPARE(rig.workspace.opened().last().url, QUrl(u"odrin://note/devis"_s));
        QVERIFY(!assistant.notices().glance());
    }

    void refusedReminderSaveKeepsTheGlance()
    {
        GlanceRig rig;
        const QString file = rig.env.support() + u"/Tavio/reminders.json"_s;
        QVERIFY(rig.env.writeFile(file, "[{\"id\": "));
        // The rig's first assistant was made before the damaged file was written; a second one is
        // made to start with it, and the test uses that one from here on.
        Assistant& assistant = rig.make(rig.services());
        const QString shown = u"rappel:"_s + reminderUuid + u":1748858460:ABCDEF12"_s;
        assistant.receive(note(shown, Level::interrupt));
        QCOMPARE(assistant.notices().glance()->id, shown);
        GlanceView view(assistant, *assistant.notices().glance());
        layOut(view);
        // All three buttons change the reminders, which cannot be saved while the file is
        // unreadable. The glance staying up, with its item still unread, lets the same view be
        // used for the next button.
        for (const QString& title : { u"Fait"_s, u"Dans 10 min"_s, u"Demain 9h"_s }) {
            QTest::mouseClick(button(view, title), Qt::LeftButton);
            QCOMPARE(assistant.notices().glance()->id, shown);
            QVERIFY(assistant.notices().inbox().unread.contains(shown));
            QVERIFY(assistant.saveError()->startsWith(u"reminders.json est illisible"_s));
        }
        // The damaged file stays as it was.
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("[{\"id\": "));
    }

    void otherButtonsReachTheAssistant()
    {
        GlanceRig rig;
        // A summary's "Voir" opens the notch on it.
        rig.assistant.availability().moneyReady(2, 1);
        QVERIFY(rig.assistant.notices().glance());
        {
            GlanceView view(rig.assistant, *rig.assistant.notices().glance());
            layOut(view);
            QCOMPARE(GlanceView::kind(rig.assistant, view.item()), GlanceView::Kind::summary);
            QTest::mouseClick(button(view, u"Voir"_s), Qt::LeftButton);
            QVERIFY(rig.assistant.expanded());
            QVERIFY(!rig.assistant.notices().glance());
            rig.assistant.setExpanded(false);
        }

        // "OK" lets it go; "Ouvrir" opens it.
        TavioNotification linked = note(u"ntfy:20"_s, Level::glance);
        linked.url = QUrl(u"https://hub.vun.fr/t/1"_s);
        rig.assistant.receive(linked);
        {
            GlanceView view(rig.assistant, *rig.assistant.notices().glance());
            layOut(view);
            QTest::mouseClick(button(view, u"Ouvrir"_s), Qt::LeftButton);
        }
        QVERIFY(!rig.assistant.notices().glance());
        QCOMPARE(rig.workspace.opened().last().url, QUrl(u"https://hub.vun.fr/t/1"_s));

        rig.assistant.receive(note(u"ntfy:21"_s, Level::glance));
        {
            GlanceView view(rig.assistant, *rig.assistant.notices().glance());
            layOut(view);
            QTest::mouseClick(button(view, u"OK"_s), Qt::LeftButton);
        }
        QVERIFY(!rig.assistant.notices().glance());

        // An approval's button answers it through the runner: without its key, a glance says so.
        GlanceRig other;
        TavioNotification approval = note(u"zulk:22"_s, Level::glance, u"Titre"_s, u"Ruddo"_s);
        // The Ruddo source and these tags together make it an approval, the same pairing as in
        // buttonsByKind.
        approval.tags = QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };
        other.assistant.receive(approval);
        QCOMPARE(other.assistant.notices().glance()->id, approval.id);
        {
            GlanceView view(other.assistant, *other.assistant.notices().glance());
            layOut(view);
            QTest::mouseClick(button(view, u"Approuver"_s), Qt::LeftButton);
        }
        // The rig's key file is absent, and the message about it is the glance as soon as the
        // click returns; nothing is waited for.
        QCOMPARE(other.assistant.notices().glance()->title, u"Clé Ruddo introuvable"_s);
    }
};

TAVIO_TEST(GlanceViewTest)
#include "GlanceViewTest.moc"
