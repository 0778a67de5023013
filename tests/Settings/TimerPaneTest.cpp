/*
 * Drives the settings' timer pane against an assistant, a clock set to a known Thursday and a
 * scripted HTTP runner. TimerRig's constructor prepares the sessions and the assistant, and show()
 * makes the model and the pane, so whatever the pane must find at its first showing is put in
 * place between the two. Actions are clicks and keys sent to widgets found by object name; results
 * are read back from the widgets, the stores or the defaults. The pane replaces widgets as its
 * lists change, so settle() runs before a line is looked up again.
 */
#include "SettingsRig.h"

#include "Runner/RunnerClient.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/ProjectCostsSection.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/TimerPane.h"
#include "Tavio/Settings/TimingsSection.h"
#include "Time/SessionStore.h"
#include "Time/ThemeStore.h"
#include "support/HttpServer.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The default sessions of TimerRig, read from disk for each rig. The fixture holds seven sessions:
// five in the tested week, one of them already received by the runner, and two in other weeks.
QByteArray fixture()
{
    QFile file(QStringLiteral(TIMER_FIXTURES "/sessions.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the sessions fixture cannot be read");
    return file.readAll();
}

// The text ends in Z, which makes Qt::ISODate give a UTC time. QDateTime compares instants, so the
// result can be matched with a session's start whatever zone that one is kept in.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate);
}

// Thursday 5 June 2025, 18:00 in Paris: the week runs from Monday 2 June 00:00 to Monday 9
// June 00:00, Paris time.
const QDateTime thursday = utc("2025-06-05T16:00:00Z");

void settle()
{
    // Two steps, because processEvents() does not reliably deliver deferred deletions. A widget
    // released with deleteLater() would otherwise remain a child of the pane, and findChild()
    // would still return it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A settings model and the timer pane over a real assistant whose runner client asks a
// scripted runner; the sessions file is written before the assistant is made.
struct TimerRig {
    // Members are destroyed in reverse order, so the server, declared first, outlives the client
    // that was given its address.
    HttpServer runner;
    SettingsRig settings;
    // A shorthand into settings, which therefore has to be declared before it.
    AssistantRig& base = settings.base;
    std::unique_ptr<RunnerClient> client;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<TimerPane> pane;
    int beeps = 0;

    explicit TimerRig(const QByteArray& sessions = fixture())
    {
        // The file comes first, so that the assistant finds these sessions from its start. The
        // clock is also set before base.make(), since it decides which day is today and which week
        // is shown.
        base.env.writeFile(SessionStore::standard().path(), sessions);
        base.clock.set(thursday);
        client = std::make_unique<RunnerClient>(runner.baseUrl(), keyPath(), 2000);
        AssistantServices services = base.services();
        // A plain pointer: the rig keeps the ownership, and the client has to live as long as the
        // assistant that uses it.
        services.runner = client.get();
        base.make(services);
    }
    ~TimerRig()
    {
        // Takes things down from user to used: the pane, the model it was built on, then the
        // assistant. Left to the member order, the client would be destroyed before settings, and
        // the assistant would be left holding a dead pointer to it.
        pane.reset();
        model.reset();
        base.assistant.reset();
    }

    // The client is given this path and not the key itself, so setKey() can still be called after
    // the constructor. Tests that need the runner call it before show(), because the costs section
    // is present only when the file is there.
    QString keyPath() const { return base.env.home() + u"/.config/zulk/api_key"_s; }
    void setKey() const { base.env.writeFile(keyPath(), "clé"); }

    TimerPane& show()
    {
        model = settings.model(SettingsSection::timer);
        pane = std::make_unique<TimerPane>(*model, base.defaults, base.clock);
        // Replaces the section's beep by a counter, so that a test can tell a refused action (one
        // more) from an accepted one (unchanged).
        pane->timings()->beep = [this] { ++beeps; };
        // The window's dark ground, so that the grabs show the panes' light text.
        QPalette ground = pane->palette();
        ground.setColor(QPalette::Window, Palette::panel);
        ground.setColor(QPalette::WindowText, Palette::text);
        pane->setPalette(ground);
        pane->setAutoFillBackground(true);
        pane->show();
        settle();
        // The height is asked for after settle(), once the lines are laid out, so that a grab
        // takes in the whole pane.
        pane->resize(680, pane->sizeHint().height());
        return *pane;
    }
    // Hides and shows the pane again, as leaving the section and coming back does.
    void showAgain()
    {
        // Each half is settled by itself, so that the pane handles a real hide before the show.
        // Tests script the runner's next reply before calling this, because the showing is what
        // sends the request.
        pane->hide();
        settle();
        pane->show();
        settle();
    }

    TimingsSection& timings() const { return *pane->timings(); }
    // Finds a line by object name, which is matched as text: start has to be spelt as in the
    // sessions file, "2025-06-05T07:00:00Z" and not an equal time in another zone. Null when the
    // week has no such line, which is how tests check that one is gone.
    QWidget* line(const char* start) const
    {
        return pane->findChild<QWidget*>(u"session:"_s + QLatin1String(start));
    }
    // Reads the section's list and not its widgets, so it checks content and order; line() and
    // text() check what is on screen.
    QStringList lines() const
    {
        QStringList names;
        for (const Session& session : timings().list())
            names.append(session.label());
        return names;
    }
    // Loads the file again at each call, so a test sees what was really saved and not what the
    // pane holds in memory. Empty when no session has that start.
    std::optional<Session> stored(const char* start) const
    {
        for (const Session& session : base.assistant->timer().sessionStore().loadAll())
            if (session.start == utc(start))
                return session;
        return std::nullopt;
    }
    void click(QWidget* within, const QString& name) const
    {
        auto* button = within->findChild<QPushButton*>(name);
        // A missing button fails the test, but QVERIFY2 returns from this helper only: the
        // caller's next lines still run.
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Types into the edit line's name field and picks the project entry with that label.
    void edit(const char* start, const QString& name, const std::optional<QString>& project)
    {
        // The line must already be in edit mode, since the name field is looked up and used at
        // once. Nothing is saved here; the caller goes on with save, cancel or Return.
        QWidget* editing = line(start);
        auto* field = editing->findChild<QLineEdit*>(u"name"_s);
        field->selectAll();
        field->del();
        if (!name.isEmpty())
            QTest::keyClicks(field, name);
        // No value leaves the picker as the pane filled it, which lets a test check that saving
        // keeps the stored project. "Sans projet" is an entry like the others and has to be passed
        // to clear the project.
        if (project) {
            auto* picker = editing->findChild<QComboBox*>(u"project"_s);
            picker->setCurrentIndex(picker->findText(*project));
        }
    }
};

QString text(QWidget* within, const QString& name)
{
    // Gives a marker in place of a null pointer, so that a missing label shows up as a readable
    // mismatch in QCOMPARE. The search is recursive and takes the first match: pass one line or
    // row when several hold labels of that name.
    auto* label = within->findChild<QLabel*>(name);
    return label ? label->text() : u"<absent>"_s;
}

// Whether the grab holds more than one colour.
bool drawn(QWidget& widget, const QString& file)
{
    // Looks at one pixel in three each way and compares it with the top left corner; a blank pane
    // has one colour throughout and gives false. The image is saved before the check, so it is
    // there to look at when the check fails.
    const QImage image = widget.grab().toImage();
    image.save(file);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

QByteArray costsReply(int count)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i) {
        if (i)
            entries += ',';
        // Each value can be worked out from the index: entry 3 is p3, "Projet 3", 3.3 hours and
        // 30.5 euros. The first arg() fills both places marked %1, the id and the name.
        entries += u"{\"project_id\":\"p%1\",\"name\":\"Projet %1\",\"hours\":%2,\"est_eur\":%3}"_s
                       .arg(i)
                       .arg(i + 0.3)
                       .arg(i * 10 + 0.5)
                       .toUtf8();
    }
    return "{\"projects\":[" + entries + "]}";
}

} // namespace

// Under Europe/Paris, in the C locale, whose weeks start on Monday.
class TimerPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two outer sessions stand on the edges of the week. 2025-06-01T22:00:00Z is Monday 00:00
    // in Paris, two hours ahead of UTC in June, and 2025-06-08T21:59:59Z is Sunday 23:59:59; a
    // week cut in UTC would lose the first.
    void weekAndLines()
    {
        TimerRig rig;
        TimerPane& pane = rig.show();
        // From Monday 00:00 to Sunday 23:59:59 in Paris, newest first.
        QCOMPARE(rig.lines(),
            QStringList({ u"Dimanche tard"_s, u"Revue"_s, u"Ancien projet"_s, u"Reçue"_s,
                u"Minuit lundi"_s }));
        QVERIFY(!shows(&pane, u"none"_s));

        QWidget* monday = rig.line("2025-06-01T22:00:00Z");
        QVERIFY(monday);
        QCOMPARE(text(monday, u"label"_s), u"Minuit lundi"_s);
        // The project follows the time after a dot. The session of Thursday, checked below, has no
        // project and shows the time alone: 07:00 UTC, so 09:00.
        QCOMPARE(text(monday, u"when"_s), u"lundi 2 juin 00:00 · Tavio"_s);
        QCOMPARE(text(monday, u"duration"_s), u"30 min"_s);
        QCOMPARE(monday->findChild<QPushButton*>(u"edit"_s)->accessibleName(),
            u"Modifier « Minuit lundi »"_s);
        QCOMPARE(monday->findChild<QPushButton*>(u"delete"_s)->accessibleName(),
            u"Supprimer « Minuit lundi »"_s);
        QCOMPARE(text(rig.line("2025-06-05T07:00:00Z"), u"when"_s), u"jeudi 5 juin 09:00"_s);

        // Received by the runner: the check mark, and no button.
        QWidget* received = rig.line("2025-06-03T08:00:00Z");
        QCOMPARE(text(received, u"duration"_s), u"1 h 05"_s);
        auto* mark = received->findChild<QLabel*>(u"received"_s);
        QVERIFY(mark);
        QCOMPARE(mark->accessibleName(), u"Reçu par Ruddo"_s);
        QCOMPARE(mark->toolTip(), u"Reçu par Ruddo : ne se modifie plus ici"_s);
        // Without buttons there is no way to edit or delete from the line, which matches the
        // assistant's own refusal checked in deleting().
        QVERIFY(received->findChildren<QPushButton*>().isEmpty());

        QCOMPARE(text(rig.pane->timings(), u"footer"_s),
            u"Les minuteurs encore sur ton ordinateur se modifient ou se suppriment. Ceux qu’Ruddo a reçus (✓) ne bougent plus."_s);
        QVERIFY(drawn(pane, rig.base.env.path(u"timer-pane.png"_s)));
    }

    void editing()
    {
        TimerRig rig;
        rig.show();
        // Set directly on the timer: this test has no key file, so the list does not come from the
        // runner.
        rig.base.assistant->timer().setRuddoProjects(
            { { u"p1"_s, u"Tavio"_s }, { u"p2"_s, u"Orbeline"_s } });

        // A project the runner no longer lists stays selected under its stored name.
        rig.click(rig.line("2025-06-04T12:00:00Z"), u"edit"_s);
        // Looked up after the click, when the line has its edit fields.
        QWidget* editing = rig.line("2025-06-04T12:00:00Z");
        auto* picker = editing->findChild<QComboBox*>(u"project"_s);
        QCOMPARE(entries(picker),
            QStringList({ u"Sans projet"_s, u"Ancien projet"_s, u"Tavio"_s, u"Orbeline"_s }));
        QCOMPARE(picker->currentText(), u"Ancien projet"_s);
        // Only the name is changed. The project has to survive the save with its id "gone" and its
        // name, even though the runner's list holds only p1 and p2.
        rig.edit("2025-06-04T12:00:00Z", u"Relecture"_s, std::nullopt);
        rig.click(editing, u"save"_s);
        std::optional<Session> saved = rig.stored("2025-06-04T12:00:00Z");
        QCOMPARE(saved->name, std::optional(u"Relecture"_s));
        QCOMPARE(saved->projectID, std::optional(u"gone"_s));
        QCOMPARE(saved->projectName, std::optional(u"Ancien projet"_s));
        QVERIFY(!rig.timings().editing());
        QCOMPARE(text(rig.line("2025-06-04T12:00:00Z"), u"label"_s), u"Relecture"_s);

        // Another project takes the runner's name for it; Return saves.
        rig.click(rig.line("2025-06-05T07:00:00Z"), u"edit"_s);
        rig.edit("2025-06-05T07:00:00Z", u"Revue 2"_s, u"Orbeline"_s);
        QTest::keyClick(
            rig.line("2025-06-05T07:00:00Z")->findChild<QLineEdit*>(u"name"_s), Qt::Key_Return);
        // QTest::keyClick() goes straight to the field, without the settle() that click() does, so
        // it is called here before the lines are looked up again.
        settle();
        saved = rig.stored("2025-06-05T07:00:00Z");
        QCOMPARE(saved->name, std::optional(u"Revue 2"_s));
        QCOMPARE(saved->projectID, std::optional(u"p2"_s));
        QCOMPARE(saved->projectName, std::optional(u"Orbeline"_s));

        // A name of spaces is no name: the line shows the project, then "Minuteur" once the
        // project is gone too.
        rig.click(rig.line("2025-06-01T22:00:00Z"), u"edit"_s);
        rig.edit("2025-06-01T22:00:00Z", u"   "_s, std::nullopt);
        rig.click(rig.line("2025-06-01T22:00:00Z"), u"save"_s);
        QCOMPARE(rig.stored("2025-06-01T22:00:00Z")->name, std::nullopt);
        QCOMPARE(text(rig.line("2025-06-01T22:00:00Z"), u"label"_s), u"Tavio"_s);
        rig.click(rig.line("2025-06-01T22:00:00Z"), u"edit"_s);
        // An empty QString clears the field, with the same outcome as the spaces above: no name is
        // stored.
        rig.edit("2025-06-01T22:00:00Z", QString(), u"Sans projet"_s);
        rig.click(rig.line("2025-06-01T22:00:00Z"), u"save"_s);
        saved = rig.stored("2025-06-01T22:00:00Z");
        QCOMPARE(saved->projectID, std::nullopt);
        QCOMPARE(saved->projectName, std::nullopt);
        QCOMPARE(text(rig.line("2025-06-01T22:00:00Z"), u"label"_s), u"Minuteur"_s);
        QCOMPARE(text(rig.line("2025-06-01T22:00:00Z"), u"when"_s), u"lundi 2 juin 00:00"_s);
        // None of the saves above was refused.
        QCOMPARE(rig.beeps, 0);

        // Starting another edit drops the first; "Annuler" stores nothing.
        const QByteArray before = rig.base.env.readFile(SessionStore::standard().path());
        rig.click(rig.line("2025-06-08T21:59:59Z"), u"edit"_s);
        rig.edit("2025-06-08T21:59:59Z", u"Perdu"_s, std::nullopt);
        rig.click(rig.line("2025-06-05T07:00:00Z"), u"edit"_s);
        // editing() gives the start of the session being edited, so there is one edit at a time
        // and it is now Thursday's.
        QCOMPARE(rig.timings().editing(), std::optional(utc("2025-06-05T07:00:00Z")));
        // The label is back, so this line has left edit mode, and with its old name: "Perdu" was
        // dropped and not saved on the way.
        QCOMPARE(text(rig.line("2025-06-08T21:59:59Z"), u"label"_s), u"Dimanche tard"_s);
        QCOMPARE(rig.line("2025-06-05T07:00:00Z")->findChild<QLineEdit*>(u"name"_s)->text(),
            u"Revue 2"_s);
        rig.click(rig.line("2025-06-05T07:00:00Z"), u"cancel"_s);
        QVERIFY(!rig.timings().editing());
        // Compared byte for byte with the copy taken before the two edits, so a rewrite with other
        // content would be noticed.
        QCOMPARE(rig.base.env.readFile(SessionStore::standard().path()), before);
    }

    void deleting()
    {
        TimerRig rig;
        rig.show();
        // Gone from the file meanwhile: a beep, and the list shows what is stored.
        QList<Session> all = rig.base.assistant->timer().sessionStore().loadAll();
        // Changed in the store without telling the pane, which still has the line and its button
        // when the click comes. The assistant then finds nothing to delete.
        all.removeIf([](const Session& s) { return s.start == utc("2025-06-04T12:00:00Z"); });
        rig.base.assistant->timer().sessionStore().save(all);
        rig.click(rig.line("2025-06-04T12:00:00Z"), u"delete"_s);
        QCOMPARE(rig.beeps, 1);
        QVERIFY(!rig.line("2025-06-04T12:00:00Z"));

        // These three are still in the file, so the count of beeps stays at one. The list keeps
        // the received session alone.
        for (const char* start :
            { "2025-06-08T21:59:59Z", "2025-06-05T07:00:00Z", "2025-06-01T22:00:00Z" })
            rig.click(rig.line(start), u"delete"_s);
        QCOMPARE(rig.beeps, 1);
        QCOMPARE(rig.lines(), QStringList({ u"Reçue"_s }));
        // What the runner received cannot be deleted, even by the assistant.
        QVERIFY(
            !rig.base.assistant->timer().replaceSession(utc("2025-06-03T08:00:00Z"), std::nullopt));
        // The sessions of other weeks stay.
        QCOMPARE(rig.base.assistant->timer().sessionStore().loadAll().size(), 3);
    }

    void lastOfTheWeek()
    {
        // A single session of one minute, on the day the rig's clock shows. Deleting it has to
        // empty three things: the week on screen, the file and the timer's list for today.
        TimerRig rig("[{\"start\":\"2025-06-05T07:00:00Z\",\"segments\":[{\"app\":\"firefox\","
                     "\"start\":\"2025-06-05T07:00:00Z\",\"end\":\"2025-06-05T07:01:00Z\"}],"
                     "\"name\":\"Seule\"}]");
        TimerPane& pane = rig.show();
        QCOMPARE(rig.lines(), QStringList({ u"Seule"_s }));
        rig.click(rig.line("2025-06-05T07:00:00Z"), u"delete"_s);
        QVERIFY(shows(&pane, u"none"_s));
        QCOMPARE(text(&pane, u"none"_s), u"Aucun minuteur cette semaine."_s);
        QVERIFY(rig.base.assistant->timer().sessionStore().loadAll().isEmpty());
        QVERIFY(rig.base.assistant->timer().today().isEmpty());
    }

    void unreadableSessions()
    {
        // Text that is not JSON gives an empty week with its usual message, and the pane still
        // opens.
        TimerRig rig("[{ pas du json");
        TimerPane& pane = rig.show();
        QVERIFY(rig.timings().list().isEmpty());
        QVERIFY(shows(&pane, u"none"_s));
    }

    // Today's sessions changed elsewhere (the notch's timer): the week follows.
    void followsToday()
    {
        TimerRig rig;
        rig.show();
        QVERIFY(rig.line("2025-06-05T07:00:00Z"));
        // The new session is written straight to the store, and the deletion then goes through the
        // assistant and not the pane's button. After both, the pane has to show the first and no
        // longer the second, so dropping one line would not be enough: it has to take up what is
        // stored.
        QList<Session> all = rig.base.assistant->timer().sessionStore().loadAll();
        all.append(Session(utc("2025-06-05T14:00:00Z"), u"Nouvelle"_s));
        all.last().segments.append({ u"firefox"_s, std::nullopt, std::nullopt,
            utc("2025-06-05T14:00:00Z"), utc("2025-06-05T15:00:00Z") });
        rig.base.assistant->timer().sessionStore().save(all);
        QVERIFY(
            rig.base.assistant->timer().replaceSession(utc("2025-06-05T07:00:00Z"), std::nullopt));
        settle();
        QVERIFY(!rig.line("2025-06-05T07:00:00Z"));
        // The new session, on Thursday at 14:00 UTC, is older than Sunday's, so it does not take
        // the first place.
        QCOMPARE(rig.lines().first(), u"Dimanche tard"_s);
        QVERIFY(rig.lines().contains(u"Nouvelle"_s));
    }

    void idleStepper_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // The value stored by "−" and by "+", or -1 when the button is disabled.
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("up");
        // An invalid QVariant stands for a setting that was never written: the pane shows 5
        // minutes, and the buttons count from there.
        QTest::newRow("absent") << QVariant() << u"5 min"_s << 4 << 6;
        QTest::newRow("lowest") << QVariant(1) << u"1 min"_s << -1 << 2;
        QTest::newRow("highest") << QVariant(120) << u"120 min"_s << 119 << -1;
        // The buttons store values from 1 to 120. A stored value outside is shown as it is, and
        // the step brings it back to the nearest limit: from 500, "−" gives 120 and not 499. The
        // button that would lead further away is disabled.
        QTest::newRow("above, written elsewhere") << QVariant(500) << u"500 min"_s << 120 << -1;
        QTest::newRow("below, written elsewhere") << QVariant(0) << u"0 min"_s << -1 << 1;
    }
    void idleStepper()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(int, down);
        QFETCH(int, up);
        TimerRig rig;
        // Written before show(), so the first check is on what the pane reads when it is made.
        rig.base.defaults.set(TimerPane::idleKey, stored);
        TimerPane& pane = rig.show();
        QCOMPARE(text(&pane, u"idleMinutes"_s), shown);
        for (const auto& [name, expected] :
            { std::pair(u"idleDown"_s, down), std::pair(u"idleUp"_s, up) }) {
            auto* button = pane.findChild<QPushButton*>(name);
            // A negative expectation means that the button is disabled; there is then nothing to
            // click or compare, and the loop goes on.
            QCOMPARE(button->isEnabled(), expected >= 0);
            if (expected < 0)
                continue;
            rig.click(&pane, name);
            QCOMPARE(
                rig.base.defaults.integer(TimerPane::idleKey), std::optional<qint64>(expected));
            QCOMPARE(text(&pane, u"idleMinutes"_s), QString::number(expected) + u" min"_s);
            // Puts the start value back, so that "+" is tried from the same place as "−". The
            // check that follows also proves that the pane follows a change of the setting made
            // elsewhere, without being shown again.
            rig.base.defaults.set(TimerPane::idleKey, stored);
            QCOMPARE(text(&pane, u"idleMinutes"_s), shown);
        }
    }

    void titles()
    {
        TimerRig rig;
        TimerPane& pane = rig.show();
        auto* row = pane.findChild<Row*>(u"titlesRow"_s);
        // The row holds either the status text or the button. The rig starts with titles allowed,
        // so it is the text.
        QVERIFY(shows(row, u"status"_s));
        QCOMPARE(row->findChild<StatusText*>(u"status"_s)->statusText(), u"Autorisé"_s);
        QVERIFY(!shows(row, u"allowTitles"_s));
        QCOMPARE(row->helpLabel()->text(),
            u"Tavio note l'onglet ou le fichier ouvert. Les fenêtres privées restent privées."_s);

        // A Wayland session: nothing can grant it, so the button stays disabled. Read again
        // when the window becomes key.
        rig.base.workspace.setCanReadTitles(false);
        // The workspace's answer has changed, and this call makes the model read it again. The row
        // has to swap its text and button in place, since the pane is neither hidden nor made
        // again.
        rig.model->refreshStatus();
        QVERIFY(!shows(row, u"status"_s));
        QVERIFY(shows(row, u"allowTitles"_s));
        QCOMPARE(row->findChild<QPushButton*>(u"allowTitles"_s)->text(), u"Autoriser…"_s);
        QVERIFY(!row->findChild<QPushButton*>(u"allowTitles"_s)->isEnabled());
        QCOMPARE(row->helpLabel()->text(),
            u"Sans cette autorisation, Tavio ne note que le nom des apps."_s);
    }

    void themes()
    {
        TimerRig rig;
        // Written before show(), which makes the model that loads it.
        rig.base.env.writeFile(ThemeStore::standard().path(),
            "[{\"name\":\"Compta\",\"keywords\":[\"facture\",\"devis\"]}]");
        TimerPane& pane = rig.show();
        // The file above gives no id, so the one that names the row is taken from the model.
        const QUuid first = rig.model->themes().first().id;
        QWidget* row = pane.findChild<QWidget*>(u"theme:"_s + first.toString(QUuid::WithoutBraces));
        QVERIFY(row);
        auto* name = row->findChild<QLineEdit*>(u"name"_s);
        QCOMPARE(name->text(), u"Compta"_s);
        QCOMPARE(name->placeholderText(), u"nom"_s);
        QCOMPARE(row->findChild<QLineEdit*>(u"keywords"_s)->text(), u"facture, devis"_s);
        QCOMPARE(row->findChild<QPushButton*>(u"removeTheme"_s)->accessibleName(),
            u"Supprimer le thème"_s);

        // Typing keeps the field (and its focus): the rows are not made again.
        name->setFocus();
        QTest::keyClicks(name, u" pro"_s);
        settle();
        // Compares pointers: the same field has to be there after typing. A new one with equal
        // text would have lost the focus and the cursor.
        QCOMPARE(pane.findChild<QLineEdit*>(u"name"_s), name);
        QCOMPARE(rig.model->themes().first().name, u"Compta pro"_s);

        rig.click(&pane, u"addTheme"_s);
        QCOMPARE(rig.model->themes().size(), 2);
        auto* added = pane.findChild<QWidget*>(
            u"theme:"_s + rig.model->themes().last().id.toString(QUuid::WithoutBraces));
        QVERIFY(added);
        // Both fields are filled through the same row pointer, which holds because typing does not
        // make the rows again.
        QTest::keyClicks(added->findChild<QLineEdit*>(u"name"_s), u"Code"_s);
        QTest::keyClicks(added->findChild<QLineEdit*>(u"keywords"_s), u"vim,git"_s);
        // The rows were made again when one came.
        row = pane.findChild<QWidget*>(u"theme:"_s + first.toString(QUuid::WithoutBraces));
        rig.click(row, u"removeTheme"_s);
        QVERIFY(!pane.findChild<QWidget*>(u"theme:"_s + first.toString(QUuid::WithoutBraces)));

        // One save, after the pause.
        QCOMPARE(ThemeStore::standard().loadStrict().first().name, u"Compta"_s);
        // Adding, typing and removing have so far changed the model alone, as the check above
        // shows. Moving on by the delay lets the save run. "vim,git", typed without a space, is
        // stored as two keywords, and the removed theme is not in the file.
        rig.settings.advance(*rig.model, SettingsModel::saveDelayMs);
        QCOMPARE(ThemeStore::standard().loadStrict(),
            QList<ThemeRule>({ { u"Code"_s, { u"vim"_s, u"git"_s } } }));

        // The file spoilt meanwhile: the refused save puts the amber line in place of the rows.
        rig.base.env.writeFile(ThemeStore::standard().path(), "{ pas du json");
        // One theme is left, so this field can only be its keywords. The edit is what makes the
        // model try to save over the spoilt file.
        QTest::keyClicks(pane.findChild<QLineEdit*>(u"keywords"_s), u",emacs"_s);
        rig.settings.advance(*rig.model, SettingsModel::saveDelayMs);
        settle();
        QVERIFY(shows(&pane, u"themesUnreadable"_s));
        QVERIFY(!shows(&pane, u"addTheme"_s));
        QVERIFY(!pane.findChild<QLineEdit*>(u"keywords"_s));
        // The refused save leaves the file as it was, byte for byte, so text that cannot be parsed
        // is not lost.
        QCOMPARE(rig.base.env.readFile(ThemeStore::standard().path()), "{ pas du json"_ba);
    }

    void unreadableThemes()
    {
        TimerRig rig;
        // The same state as at the end of themes(), but met at the first showing: no save has to
        // fail before editing is turned off.
        rig.base.env.writeFile(ThemeStore::standard().path(), "{ pas du json");
        TimerPane& pane = rig.show();
        QVERIFY(shows(&pane, u"themesUnreadable"_s));
        QCOMPARE(text(&pane, u"themesUnreadable"_s),
            u"themes.json est illisible : modification désactivée."_s);
        QCOMPARE(
            pane.findChild<QLabel*>(u"themesUnreadable"_s)->palette().color(QPalette::WindowText),
            Palette::amber);
        QVERIFY(!shows(&pane, u"addTheme"_s));
        QVERIFY(!pane.findChild<QLineEdit*>(u"keywords"_s));
    }

    void euros_data()
    {
        QTest::addColumn<double>("eur");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half up") << 0.5 << u"1 €"_s;
        // Halves go away from zero: 2.5 gives 3, where rounding to even would give 2, and -0.5
        // gives -1.
        QTest::newRow("half away from zero") << 2.5 << u"3 €"_s;
        QTest::newRow("below half") << 2.49 << u"2 €"_s;
        QTest::newRow("negative half") << -0.5 << u"-1 €"_s;
        // A value that rounds to zero from below shows no minus sign.
        QTest::newRow("small negative") << -0.4 << u"0 €"_s;
        // A signed 64-bit integer ends near 9.2e18, so the amount cannot pass through one on its
        // way to text. 1e20 is exact as a double, hence the clean zeros.
        QTest::newRow("past the 64-bit range") << 1e20 << u"100000000000000000000 €"_s;
    }
    void euros()
    {
        QFETCH(double, eur);
        QFETCH(QString, shown);
        QCOMPARE(ProjectCostsSection::euros(eur), shown);
    }

    void costs()
    {
        TimerRig rig;
        rig.setKey();
        // One queued reply for each showing, scripted before it. This one has thirteen entries,
        // numbered from 0 to 12.
        rig.runner.enqueue(
            "GET", u"/api/v1/costs/by-project"_s, HttpServer::Reply::json(200, costsReply(13)));
        TimerPane& pane = rig.show();
        QVERIFY(pane.costs());
        // The reply comes through the event loop after show() has returned, so the first line is
        // waited for.
        QVERIFY(QTest::qWaitFor([&] { return pane.findChild<QWidget*>(u"cost:0"_s) != nullptr; }));
        QWidget* section = pane.costs();
        QCOMPARE(text(section, u"sectionHeader"_s), u"Coût par projet (ce mois)"_s);
        // Twelve entries at most are shown: number 11 is the last, and number 12 is left out.
        QVERIFY(section->findChild<QWidget*>(u"cost:11"_s));
        QVERIFY(!section->findChild<QWidget*>(u"cost:12"_s));
        QCOMPARE(text(section->findChild<QWidget*>(u"cost:3"_s), u"label"_s), u"Projet 3"_s);
        // From costsReply(): 3 + 0.3 hours, and 3 × 10 + 0.5 = 30.5 euros, rounded up to 31.
        QCOMPARE(text(section->findChild<QWidget*>(u"cost:3"_s), u"value"_s), u"3.3 h · 31 €"_s);
        QVERIFY(!shows(section, u"none"_s));

        // Under a tenth of an hour only the euros; no id is "Sans projet".
        const QByteArray small = "{\"projects\":[{\"project_id\":\"\",\"name\":\"dehors\","
                                 "\"hours\":0.09,\"est_eur\":2.5},{\"project_id\":\"p1\","
                                 "\"name\":\"Tavio\",\"hours\":0.1,\"est_eur\":0}]}";
        rig.runner.enqueue(
            "GET", u"/api/v1/costs/by-project"_s, HttpServer::Reply::json(200, small));
        rig.showAgain();
        // The old reply gave twelve lines and the new one gives two, so the end of number 2 is the
        // sign that the new one has arrived. Waiting for number 0 would succeed at once, on the
        // old lines.
        QVERIFY(QTest::qWaitFor([&] { return !pane.findChild<QWidget*>(u"cost:2"_s); }));
        section = pane.costs();
        // The empty id wins over the name "dehors" sent with it. Its 0.09 hours are left out and
        // 2.5 euros become 3; the next entry, at 0.1 hours, is just enough to show them.
        QCOMPARE(text(section->findChild<QWidget*>(u"cost:0"_s), u"label"_s), u"Sans projet"_s);
        QCOMPARE(text(section->findChild<QWidget*>(u"cost:0"_s), u"value"_s), u"3 €"_s);
        QCOMPARE(text(section->findChild<QWidget*>(u"cost:1"_s), u"value"_s), u"0.1 h · 0 €"_s);

        // A failure shows the clock's text above the entries it kept.
        rig.runner.enqueue(
            "GET", u"/api/v1/costs/by-project"_s, HttpServer::Reply::fixed(404, "non"));
        rig.showAgain();
        QVERIFY(QTest::qWaitFor([&] { return shows(pane.costs(), u"error"_s); }));
        QCOMPARE(text(pane.costs(), u"error"_s),
            u"Ruddo ne connaît pas encore le coût par projet (version à mettre à jour)."_s);
        // This line comes from the reply before the failure.
        QVERIFY(pane.costs()->findChild<QWidget*>(u"cost:1"_s));
        QVERIFY(drawn(pane, rig.base.env.path(u"timer-costs.png"_s)));

        rig.runner.enqueue("GET", u"/api/v1/costs/by-project"_s,
            HttpServer::Reply::json(200, QByteArray("{\"projects\":[]}")));
        rig.showAgain();
        QVERIFY(QTest::qWaitFor([&] { return shows(pane.costs(), u"none"_s); }));
        QCOMPARE(text(pane.costs(), u"none"_s), u"Rien encore ce mois-ci."_s);
        // An empty reply that succeeds does clear the lines, unlike the failure above.
        QVERIFY(!pane.costs()->findChild<QWidget*>(u"cost:0"_s));

        // The key file gone: the section goes at the next showing.
        QVERIFY(QFile::remove(rig.keyPath()));
        // No wait is needed: the file is looked for at the showing itself, and the section is gone
        // when showAgain() returns.
        rig.showAgain();
        QVERIFY(!pane.costs());
        QVERIFY(!pane.findChild<QWidget*>(u"projectCosts"_s));
    }

    void projectsFromRunner()
    {
        TimerRig rig;
        rig.setKey();
        // Answers every time, where enqueue() answers once. A second request would thus succeed
        // without a trace in the pane, and only the count below would give it away.
        rig.runner.always("GET", u"/api/v1/projects"_s,
            HttpServer::Reply::json(200,
                QByteArray("{\"projects\":[{\"id\":\"p2\",\"name\":\"Orbeline\"},"
                           "{\"id\":\"p1\",\"name\":\"Tavio\"}]}")));
        TimerPane& pane = rig.show();
        QVERIFY(QTest::qWaitFor(
            [&] { return !rig.base.assistant->timer().ruddoProjects().isEmpty(); }));
        // In the order the runner sent them, p2 before p1, which the picker keeps after "Sans
        // projet". The session's own project, Tavio, is in the list and is not added a second
        // time.
        QCOMPARE(rig.base.assistant->timer().ruddoProjects(),
            QList<WorkTimer::Project>({ { u"p2"_s, u"Orbeline"_s }, { u"p1"_s, u"Tavio"_s } }));
        rig.click(rig.line("2025-06-01T22:00:00Z"), u"edit"_s);
        QCOMPARE(entries(rig.line("2025-06-01T22:00:00Z")->findChild<QComboBox*>(u"project"_s)),
            QStringList({ u"Sans projet"_s, u"Orbeline"_s, u"Tavio"_s }));

        // Known already: not asked again.
        const auto asked = [&] {
            // Counted by path, because with a key file the pane asks for the costs as well.
            return std::count_if(rig.runner.requests().begin(), rig.runner.requests().end(),
                [](const HttpServer::Request& r) { return r.path == u"/api/v1/projects"_s; });
        };
        QCOMPARE(asked(), 1);
        rig.showAgain();
        // Leaves time for an unwanted request to reach the server before the count is checked
        // again.
        QTest::qWait(50);
        QCOMPARE(asked(), 1);
        Q_UNUSED(pane);
    }

    // The window's timer section holds the pane; the window becoming key reads the trust again.
    void inTheWindow()
    {
        TimerRig rig;
        // Declared after the rig, so the window and its pane go before the assistant. The rig's
        // own model and pane stay null here, as show() is not called.
        SettingsController controller;
        controller.setContext(rig.settings.context());
        controller.show(SettingsSection::timer);
        auto* pane = controller.view()->findChild<TimerPane*>();
        QVERIFY(pane);
        QVERIFY(pane->findChild<QWidget*>(u"session:2025-06-05T07:00:00Z"_s));
        QVERIFY(shows(pane, u"status"_s));
        rig.base.workspace.setCanReadTitles(false);
        controller.model()->refreshStatus();
        QVERIFY(shows(pane, u"allowTitles"_s));
    }

    void noKeyFile()
    {
        TimerRig rig;
        TimerPane& pane = rig.show();
        QVERIFY(!pane.costs());
        QVERIFY(!pane.findChild<QWidget*>(u"projectCosts"_s));
        rig.click(rig.line("2025-06-04T12:00:00Z"), u"edit"_s);
        // Without the runner's list, the picker still offers the project stored with the session;
        // the next session has none and gets "Sans projet" alone.
        QCOMPARE(entries(rig.line("2025-06-04T12:00:00Z")->findChild<QComboBox*>(u"project"_s)),
            QStringList({ u"Sans projet"_s, u"Ancien projet"_s }));
        rig.click(rig.line("2025-06-04T12:00:00Z"), u"cancel"_s);
        rig.click(rig.line("2025-06-05T07:00:00Z"), u"edit"_s);
        QCOMPARE(entries(rig.line("2025-06-05T07:00:00Z")->findChild<QComboBox*>(u"project"_s)),
            QStringList({ u"Sans projet"_s }));
        // Covers the costs and the projects together: without the key file nothing at all is sent.
        QCOMPARE(rig.runner.requestCount(), 0);
        QVERIFY(rig.base.assistant->timer().ruddoProjects().isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output included next is what gives it its
// meta-object; without it the test would not link.
TAVIO_TEST(TimerPaneTest)
#include "TimerPaneTest.moc"
