/*
 * Checks the settings model from the outside: a test puts source or theme files in a temporary
 * home, gets a model from its own rig, edits it through the setters, then compares the disk, the
 * notifications and the message for the user. Files go down before the model is asked for, because
 * its rows and its unreadable flags are compared straight after. Rule and theme edits wait for a
 * pause, so the disk is read only after the rig's clock has been advanced far enough or flush()
 * has been called.
 */
#include "SettingsRig.h"

#include "Base/BuildSettings.h"
#include "Base/InternalNotifications.h"
#include "Hub/Pairing.h"
#include "Hub/Secrets.h"
#include "Platform/LoginItem.h"
#include "Tavio/Hub/PairingFlow.h"
#include "Time/ThemeStore.h"
#include "support/TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// A file that can't be opened, JSON that doesn't parse and an object without `rules` all give the
// same empty array, so an expected `[]` doesn't tell these cases apart.
QJsonArray rulesOnDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"rules"_s).toArray();
}

// QJsonObject keeps its keys sorted, so the text doesn't depend on the order in the file: a rule
// read as `match`, `level` comes out as `level`, `match`. The expected strings must therefore list
// their keys alphabetically.
QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

class SettingsModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows read from the file and what the next save writes back.
    void rulesReadSaveRead_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("written");
        // The row count is taken at load, before any edit: the blank match is still one of the 2
        // rows there and disappears only when the list is saved.
        QTest::newRow("blank match dropped")
            << "[{\"match\":\"   \",\"level\":3},{\"match\":\"x\",\"level\":1}]"_ba << 2
            << "[{\"level\":1,\"match\":\"x\"}]"_ba;
        // A match that isn't empty makes this a row of the list even though it names a source,
        // hence the count of 1.
        QTest::newRow("match with source loses source and quiet")
            << "[{\"match\":\"urgent\",\"level\":3,\"source\":\"Vigilo\",\"quietStart\":1,\"quietEnd\":2}]"_ba
            << 1 << "[{\"level\":3,\"match\":\"urgent\"}]"_ba;
        QTest::newRow("empty match without source is an empty row, dropped")
            << "[{\"match\":\"\"}]"_ba << 1 << "[]"_ba;
        // An empty match with a source is a rule about a group, not a row, so rules() stays at 0.
        // The group must be a known one to survive the save.
        QTest::newRow("unknown group not shown, dropped")
            << "[{\"match\":\"\",\"source\":\"Personne\",\"level\":0}]"_ba << 0 << "[]"_ba;
        // The two sources differ only in case and count as one group: level 0 from the first is
        // kept, level 3 from the second is lost.
        QTest::newRow("first group rule wins")
            << "[{\"match\":\"\",\"source\":\"Vigilo\",\"level\":0},{\"match\":\"\",\"source\":\"vigilo\",\"level\":3}]"_ba
            << 0 << "[{\"level\":0,\"match\":\"\",\"source\":\"Vigilo\"}]"_ba;
        // The groups come back in the model's order, not the file's: Ruddo is written before
        // Odrin. A value that was not set is left out of the object instead of being written with
        // a default.
        QTest::newRow("level without quiet, quiet without level")
            << "[{\"match\":\"\",\"source\":\"Odrin\",\"level\":1},{\"match\":\"\",\"source\":\"Ruddo\",\"quietStart\":20,\"quietEnd\":8}]"_ba
            << 0
            << "[{\"match\":\"\",\"quietEnd\":8,\"quietStart\":20,\"source\":\"Ruddo\"},{\"level\":1,\"match\":\"\",\"source\":\"Odrin\"}]"_ba;
        QTest::newRow("one quiet hour only reads as the default window, not written")
            << "[{\"match\":\"\",\"source\":\"Serveurs\",\"quietStart\":20}]"_ba << 0 << "[]"_ba;
    }
    void rulesReadSaveRead()
    {
        QFETCH(QByteArray, rules);
        QFETCH(int, rows);
        QFETCH(QByteArray, written);
        SettingsRig rig;
        QVERIFY(rig.base.env.writeFile(rig.sourcesPath(), "{\"rules\":"_ba + rules + "}"));
        auto model = rig.model();
        QCOMPARE(model->rules().size(), rows);
        // Loading must not count as an edit, or merely opening the settings would rewrite a file
        // and lose the rules that a save drops.
        QVERIFY(!model->hasPendingSave());
        // Any edit saves the whole list.
        QList<SettingsModel::RuleRow> edited = model->rules();
        // The added row has an empty match, which the save drops: it makes the model write without
        // showing up in `written`.
        edited.append({ QUuid::createUuid(), u""_s, Level::interrupt });
        model->setRules(edited);
        model->flush();
        QCOMPARE(compact(rulesOnDisk(rig.sourcesPath())), written);
    }

    // A window needs both hours to count as the group's own. With quietStart 20 alone, the 20 is
    // not paired with a default end: the setting reads 18 to 9 and ownQuiet stays false.
    void groupQuietDefaults()
    {
        SettingsRig rig;
        QVERIFY(rig.base.env.writeFile(rig.sourcesPath(),
            "{\"rules\":[{\"match\":\"\",\"source\":\"Serveurs\",\"quietStart\":20}]}"));
        auto model = rig.model();
        const SettingsModel::SourceSetting setting = model->perSource().value(InboxGroup::servers);
        QVERIFY(!setting.ownQuiet);
        QCOMPARE(setting.start, 18);
        QCOMPARE(setting.end, 9);
        QVERIFY(!setting.level);
    }

    // Five quick edits write once, 0.8 s after the last; nothing before.
    void burstWritesOnce()
    {
        SettingsRig rig;
        auto model = rig.model();
        QSignalSpy posted(&rig.base.notifications, &InternalNotifications::tavioSourcesChanged);
        for (int i = 0; i < 5; ++i) {
            // setRules() replaces the whole list, so the rows are read back on each turn; starting
            // from an older copy would lose the words already added.
            QList<SettingsModel::RuleRow> rows = model->rules();
            rows.append({ QUuid::createUuid(), u"mot%1"_s.arg(i), Level::dot });
            model->setRules(rows);
            // The steps of 700 ms fall short of the 800 ms pause, and the next edit starts the
            // wait again: 3500 ms go by without a write. The 100 ms added after the loop bring the
            // last wait to exactly 800.
            rig.advance(*model, 700);
        }
        QCOMPARE(posted.count(), 0);
        rig.advance(*model, 100);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(rulesOnDisk(rig.sourcesPath()).size(), 5 + 1); // the default "urgent" rule too
        // Nothing may be left waiting after the write, so a long quiet spell must not bring a
        // second notification.
        rig.advance(*model, 5000);
        QCOMPARE(posted.count(), 1);
    }

    // A rule and a theme edited in one pause are both written.
    void ruleThenTheme()
    {
        SettingsRig rig;
        auto model = rig.model();
        QSignalSpy themes(&rig.base.notifications, &InternalNotifications::tavioThemesChanged);
        QList<SettingsModel::RuleRow> rows = model->rules();
        rows.append({ QUuid::createUuid(), u"facture"_s, Level::interrupt });
        model->setRules(rows);
        QList<SettingsModel::ThemeRow> rowsThemes = model->themes();
        // The keywords are typed as one string, split at the commas and trimmed; the blank piece
        // in the middle is dropped, which leaves `facture` and `devis`.
        rowsThemes.append({ QUuid::createUuid(), u"Compta"_s, u"facture, ,devis"_s });
        model->setThemes(rowsThemes);
        // 300 ms is less than the pause, so both edits are still waiting when flush() runs. If the
        // theme's save took the place of the rule's, the rule would be missing from the disk.
        rig.advance(*model, 300);
        model->flush();
        QCOMPARE(themes.count(), 1);
        QVERIFY(compact(rulesOnDisk(rig.sourcesPath())).contains("facture"));
        const QList<ThemeRule> saved = ThemeStore::standard().loadStrict();
        // Comes before last(), which must not be called on an empty list.
        QVERIFY(!saved.isEmpty());
        QCOMPARE(saved.last().name, u"Compta"_s);
        QCOMPARE(saved.last().keywords, QStringList({ u"facture"_s, u"devis"_s }));
    }

    // A file that doesn't parse is never replaced by what the model holds: the save is refused,
    // the message names the file, and the bytes on disk stay the same.
    void unreadableFilesKept()
    {
        SettingsRig rig;
        const QByteArray broken = "{ pas du json";
        QVERIFY(rig.base.env.writeFile(rig.sourcesPath(), broken));
        QVERIFY(rig.base.env.writeFile(ThemeStore::standard().path(), broken));
        auto model = rig.model();
        QVERIFY(model->sourcesUnreadable());
        QVERIFY(model->themesUnreadable());
        model->setRules({ { QUuid::createUuid(), u"mot"_s, Level::dot } });
        model->flush();
        QCOMPARE(model->message(), std::optional(SettingsModel::sourcesMessage));
        // There is one message for both files, and the latest refusal replaces it, so the one
        // about the sources is compared before the themes are edited.
        model->setThemes({ { QUuid::createUuid(), u"A"_s, u"b"_s } });
        model->flush();
        QCOMPARE(model->message(),
            std::optional(u"themes.json est illisible : rien n'a été modifié."_s));
        QCOMPARE(rig.base.env.readFile(rig.sourcesPath()), broken);
        QCOMPARE(rig.base.env.readFile(ThemeStore::standard().path()), broken);
        // The rows keep what was typed.
        QCOMPARE(model->rules().size(), 1);
    }

    // Signing out doesn't depend on the sources file: both secrets and the stored user go even
    // though the file can't be rewritten. The file keeps its content and the message tells the
    // user why.
    void disconnectOverUnreadableSources()
    {
        SettingsRig rig;
        QVERIFY(rig.base.env.writeFile(rig.sourcesPath(), "nope"));
        rig.base.secrets.put(u"tavio"_s, u"hub"_s, "h");
        rig.base.secrets.put(u"tavio"_s, u"ntfy"_s, "n");
        rig.base.defaults.set(u"hub.user"_s, u"Ana"_s);
        auto model = rig.model();
        QCOMPARE(model->hubUser(), std::optional(u"Ana"_s));
        model->disconnectHub();
        QCOMPARE(rig.base.secrets.count(), 0);
        QVERIFY(!rig.base.defaults.contains(u"hub.user"_s));
        QVERIFY(!model->hubUser());
        QCOMPARE(model->message(), std::optional(SettingsModel::sourcesMessage));
        QCOMPARE(rig.base.env.readFile(rig.sourcesPath()), "nope"_ba);
    }

    // A keyring that refuses the removal leaves the tokens: nothing changes, and the pane says
    // why; once unlocked, the same button signs out.
    void disconnectRefusedByALockedKeyring()
    {
        SettingsRig rig;
        const QByteArray sources
            = R"({"hub":"https://orbeline.example/","ntfy":{"server":"https://push.example/","topics":["zulk"]}})";
        QVERIFY(rig.base.env.writeFile(rig.sourcesPath(), sources));
        rig.base.secrets.put(u"tavio"_s, u"hub"_s, "h");
        rig.base.secrets.put(u"tavio"_s, u"ntfy"_s, "n");
        rig.base.defaults.set(u"hub.user"_s, u"Ana"_s);
        auto model = rig.model();
        // The keyring is locked only now, after the secrets have been put in and the model built,
        // so that the removal is the step that is refused.
        rig.base.secrets.setLocked(true);
        model->disconnectHub();
        QCOMPARE(model->message(),
            std::optional(u"Déconnexion impossible : le trousseau est verrouillé. Tavio reste "
                          u"connecté ; déverrouille le trousseau, puis réessaie."_s));
        // The secrets, the file and the user must stay in step. Clearing the user or the sources
        // before the removal has succeeded would show a signed-out pane while the tokens are still
        // stored.
        QCOMPARE(rig.base.secrets.count(), 2);
        QCOMPARE(rig.base.env.readFile(rig.sourcesPath()), sources);
        QCOMPARE(model->hubUser(), std::optional(u"Ana"_s));
        QVERIFY(model->sources().ntfy.has_value());

        rig.base.secrets.setLocked(false);
        model->disconnectHub();
        QCOMPARE(rig.base.secrets.count(), 0);
        QVERIFY(!model->hubUser());
        QVERIFY(!model->sources().ntfy.has_value());
    }

    void serverAndTopics()
    {
        SettingsRig rig;
        auto model = rig.model();
        QSignalSpy posted(&rig.base.notifications, &InternalNotifications::tavioSourcesChanged);
        // No server yet: refused without a message.
        QVERIFY(!model->addTopic(u"hub"_s));
        QVERIFY(!model->message());
        // A wrong scheme and an https address without a host are refused with the same message.
        for (const QString& bad : { u"http://ntfy.example"_s, u"https://"_s }) {
            model->setServer(bad);
            QCOMPARE(model->message(), std::optional(u"Le serveur doit commencer par https://"_s));
        }
        // The address is trimmed and its trailing slashes are brought down to one. A server that
        // is accepted also clears the message left by the refusals above.
        model->setServer(u"  https://ntfy.example//  "_s);
        QVERIFY(!model->message());
        QCOMPARE(model->sources().ntfy->server, u"https://ntfy.example/"_s);
        QVERIFY(model->addTopic(u" hub_2 "_s));
        QCOMPARE(model->sources().ntfy->topics, QStringList({ u"hub_2"_s }));
        // The notifications stand for the writes. They are counted here without a flush, so the
        // removal below has to write at once instead of waiting for the pause that rules have.
        const int writes = posted.count();
        // A topic already in the list is a success for the caller, yet nothing is written and the
        // list keeps a single copy.
        QVERIFY(model->addTopic(u"hub_2"_s));
        QCOMPARE(posted.count(), writes);
        // 65 letters are one more than the limit, and the second name contains a space.
        for (const QString& bad : { QString(65, u'a'), u"deux mots"_s }) {
            QVERIFY(!model->addTopic(bad));
            QCOMPARE(model->message(),
                std::optional(u"Un sujet : lettres, chiffres, - et _ seulement (64 au plus)."_s));
        }
        // Removing a topic that is not listed still rewrites the file.
        model->removeTopic(u"absent"_s);
        QCOMPARE(posted.count(), writes + 1);
        QCOMPARE(model->sources().ntfy->topics, QStringList({ u"hub_2"_s }));
    }

    void loginSwitch()
    {
        SettingsRig rig;
        auto model = rig.model();
        QCOMPARE(toString(model->loginStatus()), u"notRegistered"_s);
        model->setLaunchAtLogin(true);
        QVERIFY(QFile::exists(LoginItem::path()));
        QVERIFY(model->launchAtLogin());
        // The opt-out is the switch's inverse, and turning the switch on stores an explicit false:
        // an absent value would not equal std::optional(false).
        QCOMPARE(rig.base.defaults.boolean(u"login.optOut"_s), std::optional(false));
        model->setLaunchAtLogin(false);
        QVERIFY(!QFile::exists(LoginItem::path()));
        QCOMPARE(toString(model->loginStatus()), u"notRegistered"_s);
        QCOMPARE(rig.base.defaults.boolean(u"login.optOut"_s), std::optional(true));

        // Run from its build folder: not offered, never "requires approval".
        rig.installed = false;
        auto dev = rig.model();
        QCOMPARE(toString(dev->loginStatus()), u"notFound"_s);
        // Refused for a copy that isn't installed: no login item is created, and the message says
        // so. Only its beginning is compared.
        dev->setLaunchAtLogin(true);
        QVERIFY(!QFile::exists(LoginItem::path()));
        QVERIFY(dev->message()->startsWith(u"Ouverture de session : "_s));
    }

    void pairingSignals()
    {
        SettingsRig rig;
        auto model = rig.model();
        // The page is opened through the rig's workspace, which records it, so no browser is
        // needed to read its address.
        model->connectHub();
        QCOMPARE(model->pairing(),
            std::optional(u"En attente : termine la connexion dans le navigateur."_s));
        QCOMPARE(rig.base.workspace.opened().size(), 1);
        const QUrl page = rig.base.workspace.opened().first().url;
        // The hub the build names: the default hub, and one trusted with the token.
        QCOMPARE(page.scheme(), u"https"_s);
        QCOMPARE(page.host(), QUrl(QString::fromUtf8(BuildSettings::hubDefaultURL)).host());
        QCOMPARE(page.host(), QUrl(SourcesConfig::defaultApps().value(u"hub"_s)).host());
        QVERIFY(Pairing::trustedHubs().contains(page.host()));
        QCOMPARE(page.path(), u"/index.php"_s);
        const QUrlQuery query(page);
        QCOMPARE(query.queryItemValue(u"option"_s), u"com_connect"_s);
        QCOMPARE(query.queryItemValue(u"view"_s), u"tavio"_s);
        const QString state = query.queryItemValue(u"state"_s);
        QVERIFY(!state.isEmpty());
        // A fresh state each time.
        model->connectHub();
        QVERIFY(
            QUrlQuery(rig.base.workspace.opened().last().url).queryItemValue(u"state"_s) != state);

        // A failure without a reason gets a general sentence; one with a reason is shown word for
        // word, as the next signal checks.
        Q_EMIT rig.base.notifications.tavioPairingFailed(QString());
        QCOMPARE(model->pairing(), std::optional(u"La connexion n'a pas abouti."_s));
        Q_EMIT rig.base.notifications.tavioPairingFailed(u"Code expiré."_s);
        QCOMPARE(model->pairing(), std::optional(u"Code expiré."_s));
        // The stored name is set before the signal goes out, so a model that reads it again on the
        // signal already finds Ana.
        rig.base.defaults.set(u"hub.user"_s, u"Ana"_s);
        Q_EMIT rig.base.notifications.tavioPaired(u"Ana"_s);
        QCOMPARE(model->pairing(), std::optional(u"Connecté en tant que Ana."_s));
        QCOMPARE(model->hubUser(), std::optional(u"Ana"_s));
        // An empty name gives the sentence without its "en tant que" part.
        Q_EMIT rig.base.notifications.tavioPaired(QString());
        QCOMPARE(model->pairing(), std::optional(u"Connecté."_s));
    }

    // saveLink() returns the reason for a refusal, and nothing once the link is saved.
    void links()
    {
        SettingsRig rig;
        auto model = rig.model();
        QCOMPARE(model->saveLink({ u"  "_s, u"https://a.example"_s, std::nullopt }, std::nullopt),
            std::optional(u"Donne un nom au lien."_s));
        QVERIFY(!model->saveLink({ u"A"_s, u"https://a.example/x"_s, std::nullopt }, std::nullopt));
        // Duplicates are found by address without regard to case, in the host and in the path:
        // `A.example/X` meets `a.example/x` although the two names differ.
        QCOMPARE(model->saveLink({ u"B"_s, u"https://A.example/X"_s, std::nullopt }, std::nullopt),
            std::optional(u"Ce lien existe déjà."_s));
        QVERIFY(rig.base.env.writeFile(
            u"good.json"_s, "[{\"name\":\"C\",\"link\":\"https://c.example\"}]"));
        QVERIFY(rig.base.env.writeFile(u"bad.json"_s, "pas du json"));
        // A file that can't be read doesn't stop the import: the link from the other one is
        // counted, and the bad file is listed by its name without the folder.
        model->importFiles({ rig.base.env.path(u"good.json"_s), rig.base.env.path(u"bad.json"_s) });
        QCOMPARE(model->message(), std::optional(u"1 liens importés. Illisible : bad.json."_s));
        // The link from the first import is already there, so the same file now gives 0 new links
        // and 1 duplicate.
        model->importFiles({ rig.base.env.path(u"good.json"_s) });
        QCOMPARE(model->message(), std::optional(u"0 liens importés, 1 doublons ignorés."_s));
    }
};

TAVIO_TEST(SettingsModelTest)
#include "SettingsModelTest.moc"
