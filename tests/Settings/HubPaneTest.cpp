/*
 * Checks the pane that connects to and disconnects from the hub: which host it names, what it
 * shows for each state of the connection, a pairing that fails, and the disconnection with its
 * confirmation. The state comes from three places the tests fill beforehand: the sources file, the
 * secrets and the defaults. The model then refreshes its status and the pane is built on it.
 * Clicks are checked in the widgets and also in the workspace, the secrets and the file they act
 * on.
 */
#include "SettingsRig.h"

#include "Base/BuildSettings.h"

#include "Tavio/Settings/HubPane.h"
#include "Tavio/Settings/SettingsRows.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

HubPane::Answer pressing(const QString& text)
{
    // The text is captured by value because the callback runs long after pressing() has returned.
    // If no button matches, nothing is clicked and the warning names the text that was sought.
    return [text](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == text)
                return button->click();
        qWarning("no button %s", qPrintable(text));
    };
}

// A hub and push channel in "sources.json" as a pairing leaves them.
void writeSources(SettingsRig& rig, const std::optional<QString>& hub, bool push)
{
    // Starts from the default configuration and replaces the hub even when it is empty, so
    // std::nullopt really means a file without a hub. Has to run before the model is made.
    SourcesConfig config = SourcesConfig::defaultConfig();
    config.hub = hub;
    if (push)
        config.ntfy = NtfyConfig { u"https://ntfy.example.fr"_s, { u"ana"_s } };
    SourcesConfig::save(config, rig.sourcesPath());
}

} // namespace

namespace {

// The host of the hub the build names.
QString builtInHost()
{
    // Taken from the build settings, so the expected texts follow the address the build was given.
    return QUrl(QString::fromUtf8(BuildSettings::hubDefaultURL)).host();
}

} // namespace

class HubPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void host_data()
    {
        QTest::addColumn<std::optional<QString>>("hub");
        QTest::addColumn<QString>("host");
        QTest::newRow("hub's host")
            << std::optional(u"https://hub.exemple.fr/app"_s) << u"hub.exemple.fr"_s;
        QTest::newRow("absent") << std::optional<QString>() << builtInHost();
        QTest::newRow("not an address") << std::optional(u"http://exa mple"_s) << builtInHost();
        QTest::newRow("no host") << std::optional(u"orbeline"_s) << builtInHost();
        QTest::newRow("empty") << std::optional(QString()) << builtInHost();
    }
    void host()
    {
        QFETCH(std::optional<QString>, hub);
        QFETCH(QString, host);
        SourcesConfig sources;
        sources.hub = hub;
        QCOMPARE(HubPane::host(sources), host);
    }

    // What shows for each connection: the status, the name line, the two buttons.
    void buttons_data()
    {
        // The first four columns are the state to set up and the last four what must show. The
        // name line needs both a token and a user; the disconnect button needs a token or a push
        // channel.
        QTest::addColumn<std::optional<QString>>("hub");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("push");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("nameLine");
        QTest::addColumn<QString>("connect");
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("connected")
            << std::optional(u"https://orbeline.vun.fr"_s) << true << true << true
            << u"Connecté à Orbeline (orbeline.vun.fr)"_s << true << u"Reconnecter"_s << true;
        QTest::newRow("connected, no hub address")
            << std::optional<QString>() << true << false << true
            << u"Connecté à Orbeline ("_s + builtInHost() + u")"_s << true << u"Reconnecter"_s
            << true;
        QTest::newRow("connected, no user")
            << std::optional(u"https://orbeline.vun.fr"_s) << true << true << false
            << u"Connecté à Orbeline (orbeline.vun.fr)"_s << false << u"Reconnecter"_s << true;
        // No token, but a push channel and a user name remain: the name stays hidden, while
        // "Déconnecter" is still offered so that the remains can be removed.
        QTest::newRow("push left over") << std::optional<QString>() << false << true << true
                                        << u"Pas connecté"_s << false << u"Connecter"_s << true;
        QTest::newRow("nothing") << std::optional<QString>() << false << false << false
                                 << u"Pas connecté"_s << false << u"Connecter"_s << false;
    }
    void buttons()
    {
        QFETCH(std::optional<QString>, hub);
        QFETCH(bool, token);
        QFETCH(bool, push);
        QFETCH(bool, user);
        QFETCH(QString, status);
        QFETCH(bool, nameLine);
        QFETCH(QString, connect);
        QFETCH(bool, disconnect);
        SettingsRig rig;
        writeSources(rig, hub, push);
        // With an address in the file, the token is simply stored as a secret; the case without an
        // address needs the other way below.
        if (token && hub)
            rig.base.secrets.put(u"tavio"_s, u"hub"_s, "h");
        if (token && !hub)
            // Connected to a hub that is not in the file.
            rig.base.hubAt.point(QUrl(u"http://127.0.0.1:9"_s), u"t"_s);
        // Left unset otherwise, so that the absent name is tested and not an empty one.
        if (user)
            rig.base.defaults.set(u"hub.user"_s, u"Ana Lopes"_s);
        auto model = rig.model(SettingsSection::hub);
        // The stored state was written directly, past the model, so the model has to read it
        // before the pane shows it.
        model->refreshStatus();
        HubPane pane(*model, *rig.base.assistant);
        // Confirms that the setup produced the intended connection before any widget is judged by
        // it.
        QCOMPARE(rig.base.assistant->connections().hubConnected(), token);

        auto* line = child<StatusText>(&pane, u"status"_s);
        QCOMPARE(line->statusText(), status);
        QCOMPARE(line->ok(), token);
        QCOMPARE(child<Row>(&pane, u"account"_s)->helpLabel()->text(),
            token ? u"Tavio reçoit tes alertes et peut envoyer ton temps à Orbeline."_s
                  : u"Connecte ton compte pour recevoir tes alertes et envoyer ton temps."_s);
        QCOMPARE(shows(&pane, u"user"_s), nameLine);
        if (nameLine)
            QCOMPARE(child<QLabel>(&pane, u"user"_s)->text(), u"Ana Lopes"_s);
        QCOMPARE(child<QPushButton>(&pane, u"connect"_s)->text(), connect);
        QCOMPARE(shows(&pane, u"disconnect"_s), disconnect);
        // No pairing was started here, so its line must stay hidden in every state, connected or
        // not.
        QVERIFY(!shows(&pane, u"pairing"_s));
    }

    // "Connecter" opens the pairing page; a failure then shows in the pairing line.
    void connectAndFail()
    {
        // Goes through one pairing after another in the same pane, so each step also proves that
        // what the previous one showed has been replaced.
        SettingsRig rig;
        auto model = rig.model(SettingsSection::hub);
        HubPane pane(*model, *rig.base.assistant);
        pane.resize(460, 200);
        pane.show();
        QTest::mouseClick(child<QPushButton>(&pane, u"connect"_s), Qt::LeftButton);
        QVERIFY(shows(&pane, u"pairing"_s));
        QCOMPARE(child<QLabel>(&pane, u"pairing"_s)->text(),
            u"En attente : termine la connexion dans le navigateur."_s);
        // The fake workspace records the address instead of starting a browser, which lets the
        // test read where the user would have been sent.
        QCOMPARE(rig.base.workspace.opened().size(), 1);
        QCOMPARE(rig.base.workspace.opened().first().url.host(), builtInHost());

        QVERIFY(!shows(&pane, u"pairingAddress"_s));

        // Without a browser the line says so, with the page to copy; a result takes it away.
        rig.base.workspace.refuseDefaultHandler();
        QTest::mouseClick(child<QPushButton>(&pane, u"connect"_s), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&pane, u"pairing"_s)->text(),
            u"Le navigateur ne s'est pas ouvert : copie cette adresse dans ton navigateur."_s);
        QVERIFY(shows(&pane, u"pairingAddress"_s));
        QCOMPARE(child<QLineEdit>(&pane, u"pairingAddress"_s)->text(),
            rig.base.workspace.opened().last().url.toString(QUrl::FullyEncoded));
        // The address is there to be copied; read-only, it can still be selected but not altered.
        QVERIFY(child<QLineEdit>(&pane, u"pairingAddress"_s)->isReadOnly());

        // Started, the browser fails later: the same.
        rig.base.workspace.refuseDefaultHandler(false);
        QTest::mouseClick(child<QPushButton>(&pane, u"connect"_s), Qt::LeftButton);
        // The new attempt has to clear the address left by the refused one, or the check after the
        // late failure would pass without proving anything.
        QVERIFY(!shows(&pane, u"pairingAddress"_s));
        // Emitted by hand, with the address just opened, to play a browser that accepts the
        // request and fails afterwards.
        Q_EMIT rig.base.workspace.openFailed(rig.base.workspace.opened().last().url);
        QVERIFY(shows(&pane, u"pairingAddress"_s));
        QCOMPARE(child<QLineEdit>(&pane, u"pairingAddress"_s)->text(),
            rig.base.workspace.opened().last().url.toString(QUrl::FullyEncoded));

        // A failure with no reason must still give a full sentence, and it leaves the button
        // enabled for another attempt.
        Q_EMIT rig.base.notifications.tavioPairingFailed(QString());
        QVERIFY(!shows(&pane, u"pairingAddress"_s));
        QCOMPARE(child<QLabel>(&pane, u"pairing"_s)->text(), u"La connexion n'a pas abouti."_s);
        QVERIFY(child<QPushButton>(&pane, u"connect"_s)->isEnabled());

        const QString shots = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        const QImage image = pane.grab().toImage();
        QVERIFY(image.save(shots + u"/hub-failed.png"_s));
        const QRgb corner = image.pixel(0, 0);
        // Counts the samples that differ from the corner, every second pixel each way: 460 by 200
        // gives about 23000, of which more than 200 must be drawn.
        int drawn = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixel(x, y) != corner;
        QVERIFY(drawn > 200);
    }

    void disconnect()
    {
        // Sets up everything a connection leaves behind: the address and push channel in the file,
        // two secrets and the user name. The dialog is then cancelled once and confirmed once.
        SettingsRig rig;
        writeSources(rig, u"https://orbeline.vun.fr"_s, true);
        rig.base.secrets.put(u"tavio"_s, u"hub"_s, "h");
        rig.base.secrets.put(u"tavio"_s, u"ntfy"_s, "n");
        rig.base.defaults.set(u"hub.user"_s, u"Ana Lopes"_s);
        // Kept as raw bytes, so that even a rewrite with the same content in another layout would
        // show after cancelling.
        const QByteArray before = rig.base.env.readFile(rig.sourcesPath());
        auto model = rig.model(SettingsSection::hub);
        model->refreshStatus();
        HubPane pane(*model, *rig.base.assistant);
        pane.show();

        // "Annuler" changes nothing.
        QMessageBox* shown = nullptr;
        // The pointer is later tested for null and nothing else: it proves that the question was
        // asked, without relying on the box still existing.
        pane.setAnswer([&shown](QMessageBox& box) {
            shown = &box;
            pressing(u"Annuler"_s)(box);
        });
        QTest::mouseClick(child<QPushButton>(&pane, u"disconnect"_s), Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(rig.base.secrets.count(), 2);
        QCOMPARE(rig.base.env.readFile(rig.sourcesPath()), before);
        QVERIFY(rig.base.assistant->connections().hubConnected());
        QVERIFY(shows(&pane, u"disconnect"_s));

        // A failed comparison in here returns from the callback before the button is pressed, so
        // nothing is disconnected and the checks after the click fail as well.
        pane.setAnswer([](QMessageBox& box) {
            QCOMPARE(box.text(), u"Déconnecter Tavio de Orbeline ?"_s);
            QCOMPARE(box.informativeText(),
                u"Tavio ne recevra plus tes alertes et ne pourra plus envoyer ton temps. Tu "
                u"pourras te reconnecter quand tu veux."_s);
            QStringList texts;
            for (QAbstractButton* button : box.buttons())
                texts.append(button->text());
            // Sorted, so the check does not depend on the order in which the box lists its
            // buttons.
            texts.sort();
            QCOMPARE(texts, QStringList({ u"Annuler"_s, u"Déconnecter"_s }));
            // Closing the box with Escape must count as cancelling and not as the destructive
            // choice.
            QCOMPARE(box.escapeButton()->text(), u"Annuler"_s);
            pressing(u"Déconnecter"_s)(box);
        });
        QTest::mouseClick(child<QPushButton>(&pane, u"disconnect"_s), Qt::LeftButton);
        // Both the hub token and the push secret are gone, which is why two were stored at the
        // start.
        QCOMPARE(rig.base.secrets.count(), 0);
        QVERIFY(!rig.base.assistant->connections().hubConnected());
        // Read back from disk, so this checks what was saved rather than what the model holds in
        // memory.
        const SourcesConfig after = SourcesConfig::load(rig.sourcesPath());
        QVERIFY(!after.hub);
        QVERIFY(!after.ntfy);
        QCOMPARE(child<StatusText>(&pane, u"status"_s)->statusText(), u"Pas connecté"_s);
        QCOMPARE(child<QPushButton>(&pane, u"connect"_s)->text(), u"Connecter"_s);
        QVERIFY(!shows(&pane, u"disconnect"_s));
        QVERIFY(!shows(&pane, u"user"_s));
    }
};

TAVIO_TEST(HubPaneTest)
#include "HubPaneTest.moc"
