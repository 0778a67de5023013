/*
 * Checks the usage journal's settings section: which rows it shows as recording goes on and off,
 * and how it posts the week's note to the hub. Journal puts together the model, a recorder and a
 * scripted server, and make() builds the section over them. Recorder and section share state both
 * ways: the toggle drives the recorder, and what the recorder holds decides which rows are
 * visible. A mission or an enabled recorder is therefore set up before make() when the section has
 * to start with it.
 */
#include "Tavio/Settings/UsageJournalSection.h"
#include "SettingsRig.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "Tools/TavioSetup.h"
#include "support/HttpServer.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The section over a settings model, a recorder in the rig's home and a scripted hub.
struct Journal {
    SettingsRig rig;
    HttpServer server;
    std::unique_ptr<SettingsModel> model = rig.model(SettingsSection::privacy);
    QString setupPath = rig.base.env.path(u"support/setup.json"_s);
    // Members are initialised in the order they are declared, so setupPath has to stand before the
    // recorder that takes it. The section comes last and is destroyed first, ahead of the model
    // and the recorder it was given.
    UsageRecorder recorder { rig.base.workspace, rig.base.defaults, rig.base.clock, rig.base.hub,
        UsageRecorder::hourly, { rig.base.env.path(u"support/usage.json"_s), setupPath, [] {} } };
    std::unique_ptr<UsageJournalSection> section;

    Journal() { rig.base.hubAt.point(server.baseUrl(), u"t"_s); }
    UsageJournalSection& make()
    {
        section = std::make_unique<UsageJournalSection>(*model, recorder);
        section->resize(600, 420);
        section->show();
        return *section;
    }
    template<class T> T* child(const QString& name) const { return section->findChild<T*>(name); }
    bool shown(const QString& name) const
    {
        // A missing widget counts as not shown. isVisibleTo() asks about the section and not the
        // screen, so the result does not depend on the window being exposed.
        QWidget* widget = child<QWidget>(name);
        return widget && widget->isVisibleTo(section.get());
    }
    // A mission in the setup file is what makes the post button appear.
    void withMission()
    {
        TavioSetup setup;
        setup.reportMission = 7;
        setup.save(setupPath);
    }
    void grab(const QString& name) const
    {
        const QString shots = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(section->grab().toImage().save(shots + u'/' + name + u".png"_s));
    }
};

} // namespace

class UsageJournalSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One journal is taken through its states in order, and each block starts from where the last
    // one left it.
    void rowsByState()
    {
        Journal j;
        j.make();
        // Off with an empty journal: the toggle alone.
        QVERIFY(!j.child<QCheckBox>(u"journalToggle"_s)->isChecked());
        QVERIFY(!j.shown(u"journalDetails"_s));

        j.child<QCheckBox>(u"journalToggle"_s)->click();
        QVERIFY(j.recorder.enabled());
        QVERIFY(j.recorder.recording());
        QCOMPARE(j.rig.base.defaults.boolean(UsageRecorder::enabledKey), std::optional(true));
        QVERIFY(j.shown(u"journalDetails"_s));
        QVERIFY(j.shown(u"draftMail"_s));
        QVERIFY(j.shown(u"clearJournal"_s));
        // No mission in the setup: no post button.
        QVERIFY(!j.shown(u"postNote"_s));

        // The summary behind its disclosure.
        j.recorder.openedApp(u"Firefox"_s);
        // The app opened just above puts something in the journal, which is also why the details
        // stay when recording is turned off further down.
        QVERIFY(!j.shown(u"summary"_s));
        j.child<QToolButton>(u"disclosure"_s)->click();
        QVERIFY(j.section->showSummary());
        QVERIFY(j.shown(u"summary"_s));
        QCOMPARE(j.child<QLabel>(u"summary"_s)->text(), j.recorder.summary());
        QVERIFY(j.child<QLabel>(u"summary"_s)->text().contains(u"Firefox"_s));
        j.grab(u"journal"_s);

        // Off again with a journal kept: the details stay.
        j.child<QCheckBox>(u"journalToggle"_s)->click();
        QVERIFY(!j.recorder.recording());
        QVERIFY(j.shown(u"journalDetails"_s));
        // Cleared while off: they go, and the toggle is left as it was.
        j.child<QPushButton>(u"clearJournal"_s)->click();
        QCOMPARE(j.model->message(), std::optional(u"Journal effacé."_s));
        QVERIFY(!j.shown(u"journalDetails"_s));
        QVERIFY(!j.child<QCheckBox>(u"journalToggle"_s)->isChecked());
    }

    void postingWaitsForTheHub_data()
    {
        // Both answers have to give the button back; only the message differs, and a refusal names
        // the HTTP status.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("posted") << 200 << u"Ta semaine est dans Orbeline."_s;
        QTest::newRow("refused") << 503 << u"Orbeline a répondu 503."_s;
    }
    void postingWaitsForTheHub()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        Journal j;
        j.withMission();
        j.recorder.setEnabled(true);
        j.make();
        QVERIFY(j.shown(u"postNote"_s));
        auto* post = j.child<QPushButton>(u"postNote"_s);
        QCOMPARE(post->text(), u"Poser en note dans Orbeline"_s);
        // The delay keeps the request under way long enough to check the button's sending state
        // and to press again.
        j.server.enqueue("POST", u"/api/index.php/v1/notes"_s,
            HttpServer::Reply::json(status, QByteArray("{}")).delayed(400));
        // Made before the click, so that the signal cannot be missed.
        QSignalSpy posted(j.section.get(), &UsageJournalSection::posted);
        post->click();
        QCOMPARE(post->text(), u"Envoi…"_s);
        QVERIFY(!post->isEnabled());
        // A second press while sending sends nothing more.
        j.section->post();
        // The second press calls post() directly, since a disabled button would ignore a click and
        // prove nothing about the section's own guard.
        QVERIFY(posted.wait(10000));
        QCOMPARE(j.server.requestCount(), 1);
        QCOMPARE(post->text(), u"Poser en note dans Orbeline"_s);
        QVERIFY(post->isEnabled());
        QCOMPARE(j.model->message(), std::optional(message));
    }
};

TAVIO_TEST(UsageJournalSectionTest)
#include "UsageJournalSectionTest.moc"
