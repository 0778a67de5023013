/*
 * Holds the editable state behind the settings panes and writes it to its stores: the sources
 * file, themes, links, defaults, keyring and login item. The constructor loads that state and then
 * listens for pairing results. Edits to rules, source settings and themes change a member, emit
 * changed() and start a delayed save, which flush() runs at once; other edits are written
 * immediately. Changes to the sources file go through writeSources(), which reads the file back so
 * that the members mirror it. A write that throws a Failure is reported through setMessage(),
 * except in saveLink(), which returns its text.
 */
#include "Tavio/Settings/SettingsModel.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/InternalNotifications.h"
#include "Hub/Pairing.h"
#include "Hub/Secrets.h"
#include "Platform/LoginItem.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Hub/PairingWindow.h"
#include "Tavio/Settings/HubPairingPage.h"
#include "Time/ThemeStore.h"
#include "VunKit/Views/AppBundle.h"
#include "VunLinks/LinkStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcSettings, "fr.vun.tavio.settings")

const QString hubUserKey = u"hub.user"_s;
const QString linksUnwritten = u"links.json est illisible : rien n'a été écrit."_s;

bool isBlank(QChar c)
{
    // The space separators include the no-break space. Line breaks belong to other categories and
    // so do not count as blank.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Space separators and tabs at both ends, line breaks kept.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    // Stops at start, so a text made only of blanks gives an empty string: for three spaces start
    // reaches 3, end stays at 3, and mid(3, 0) is empty.
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QStringList pickImportFiles(QWidget* parent)
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QFileDialog dialog(
        parent, u"Importer des liens"_s, downloads, u"JSON (*.json);;Tous les fichiers (*)"_s);
    dialog.setLabelText(
        QFileDialog::LookIn, u"Choisis le fichier créé par « Export Quicklinks » dans Raycast."_s);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString toString(SettingsModel::LoginStatus status)
{
    // There is no default case, so a compiler can warn when an enumerator is added. notFound
    // leaves the switch and shares the final return.
    switch (status) {
    case SettingsModel::LoginStatus::notRegistered:
        return u"notRegistered"_s;
    case SettingsModel::LoginStatus::enabled:
        return u"enabled"_s;
    case SettingsModel::LoginStatus::requiresApproval:
        return u"requiresApproval"_s;
    case SettingsModel::LoginStatus::notFound:
        break;
    }
    return u"notFound"_s;
}

// The last three services are filled in here: the installed check, the running program's path and
// the file chooser. Without the check readLoginStatus() answers notFound, and without the chooser
// importRaycast() does nothing.
SettingsModel::Services SettingsModel::services(SecretStore& secrets, Workspace& workspace,
    Defaults& defaults, Clock& clock, InternalNotifications& notifications,
    PairingWindow& pairingWindow, const ShortcutStatus& shortcuts)
{
    return { secrets, workspace, defaults, clock, notifications, pairingWindow, shortcuts,
        &AppBundle::isInstalled, QCoreApplication::applicationFilePath(), &pickImportFiles };
}

SettingsModel::SettingsModel(
    Assistant& assistant, SettingsSection section, Services services, QObject* parent)
    : QObject(parent)
    , m_assistant(assistant)
    , m_services(std::move(services))
    , m_scheduler(m_services.clock)
    , m_section(section)
{
    m_loginStatus = readLoginStatus();
    m_trusted = m_services.workspace.canReadTitles();
    const QString path = SourcesConfig::url();
    m_sources = SourcesConfig::load(path);
    m_hubUser = m_services.defaults.string(hubUserKey);

    // Opened a second time only to learn whether the file can be read and decoded. A file that
    // does not exist does not count as unreadable.
    QFile file(path);
    if (file.exists()) {
        const bool read = file.open(QIODevice::ReadOnly);
        m_sourcesUnreadable = !read || !SourcesConfig::decode(file.readAll());
    }

    // The stored list mixes two kinds of rule. One with a match, or with no source, becomes a row
    // with a fresh id; one with a source and an empty match is a group's own setting. The two
    // loops use opposite tests, so no rule is taken as both.
    const QList<NotificationRule> stored = m_sources.rules.value_or(QList<NotificationRule> {});
    for (const NotificationRule& rule : stored) {
        if (!rule.match.isEmpty() || !rule.source)
            m_rules.append({ QUuid::createUuid(), rule.match, rule.level.value_or(Level::glance) });
    }
    for (const NotificationRule& rule : stored) {
        if (!rule.match.isEmpty() || !rule.source)
            continue;
        const std::optional<InboxGroup> group = inboxGroupFromKey(*rule.source);
        // A source key that names no known group is passed over, and the first rule for a group
        // wins over later ones.
        if (!group || m_perSource.contains(*group))
            continue;
        SourceSetting setting;
        setting.level = rule.level;
        // Quiet hours count only when both ends are stored. Otherwise 18 and 9 merely fill the
        // fields as a starting range, and saveRules() does not write them while ownQuiet is false.
        setting.ownQuiet = rule.quietStart && rule.quietEnd;
        setting.start = setting.ownQuiet ? *rule.quietStart : 18;
        setting.end = setting.ownQuiet ? *rule.quietEnd : 9;
        m_perSource.insert(*group, setting);
    }

    // Neither failure below leaves the constructor. Unreadable themes give an empty list and set a
    // flag, while unreadable links are only logged.
    try {
        for (const ThemeRule& theme : ThemeStore::standard().loadStrict())
            m_themes.append({ QUuid::createUuid(), theme.name, theme.keywords.join(u", "_s) });
    } catch (const Failure&) {
        m_themesUnreadable = true;
    }
    try {
        m_links = LinkStore::standard().loadStrict();
    } catch (const Failure& failure) {
        qCWarning(lcSettings).noquote() << "quick links unreadable:" << failure.description();
    }
    // scheduleRules() and scheduleThemes() do nothing while this flag is set, so from here on
    // edits can start a save.
    m_loading = false;

    InternalNotifications& notifications = m_services.notifications;
    // The waiting line gives way to the result first; reloadSources() then picks up the sources
    // and the hub user as they are now stored.
    connect(&notifications, &InternalNotifications::tavioPaired, this, [this](const QString& user) {
        m_pairing = user.isEmpty() ? u"Connecté."_s : u"Connecté en tant que %1."_s.arg(user);
        m_pairingAddress.reset();
        Q_EMIT changed();
        reloadSources();
    });
    // A browser that failed after it was started: the wait ends, the address shows.
    connect(&m_services.workspace, &Workspace::openFailed, this, [this](const QUrl& url) {
        const QString page = url.toString(QUrl::FullyEncoded);
        // Only the page opened last counts, and only while its wait is still shown. The failure of
        // another link, or one that arrives after the pairing has ended, changes nothing.
        if (page != m_lastPage || m_pairing != waitingLine)
            return;
        m_pairing = Onboarding::browserFailed;
        m_pairingAddress = page;
        Q_EMIT changed();
    });
    connect(&notifications, &InternalNotifications::tavioPairingFailed, this,
        [this](const QString& error) {
            m_pairing = error.isEmpty() ? u"La connexion n'a pas abouti."_s : error;
            m_pairingAddress.reset();
            Q_EMIT changed();
        });
}

SettingsModel::~SettingsModel() = default;

void SettingsModel::setSection(SettingsSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    Q_EMIT sectionChanged();
}

void SettingsModel::setMessage(const std::optional<QString>& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

SettingsModel::SourceSetting SettingsModel::setting(InboxGroup group) const
{
    // A group without an entry reads as a default setting, and asking for it does not add one.
    return m_perSource.value(group, SourceSetting {});
}

void SettingsModel::setRules(const QList<RuleRow>& rules)
{
    // An equal list neither emits changed() nor starts a save, so a view may write back what it
    // was just given without setting off a loop.
    if (rules == m_rules)
        return;
    m_rules = rules;
    Q_EMIT changed();
    scheduleRules();
}

void SettingsModel::setPerSource(const QHash<InboxGroup, SourceSetting>& perSource)
{
    if (perSource == m_perSource)
        return;
    m_perSource = perSource;
    Q_EMIT changed();
    scheduleRules();
}

void SettingsModel::setSetting(InboxGroup group, const SourceSetting& setting)
{
    // Edits a copy and passes it to setPerSource(), which keeps the comparison, the signal and the
    // save in one place.
    QHash<InboxGroup, SourceSetting> perSource = m_perSource;
    perSource.insert(group, setting);
    setPerSource(perSource);
}

void SettingsModel::setThemes(const QList<ThemeRow>& themes)
{
    if (themes == m_themes)
        return;
    m_themes = themes;
    Q_EMIT changed();
    scheduleThemes();
}

void SettingsModel::scheduleRules()
{
    if (m_loading)
        return;
    m_rulesTask.start(saveDelayMs, [this] { saveRules(); });
}

void SettingsModel::scheduleThemes()
{
    if (m_loading)
        return;
    m_themesTask.start(saveDelayMs, [this] { saveThemes(); });
}

bool SettingsModel::hasPendingSave() const
{
    return m_rulesTask.isPending() || m_themesTask.isPending();
}

void SettingsModel::flush()
{
    // Both answers are taken before the tasks are cancelled, and both tasks are cancelled before
    // either save runs, so a pending edit is written once. With nothing pending, no file is
    // touched.
    const bool rules = m_rulesTask.isPending();
    const bool themes = m_themesTask.isPending();
    m_rulesTask.cancel();
    m_themesTask.cancel();
    if (rules)
        saveRules();
    if (themes)
        saveThemes();
}

bool SettingsModel::writeSources(const std::function<void(SourcesConfig&)>& change)
{
    const QString path = SourcesConfig::url();
    try {
        // The callback sets only the fields its caller is about, so saving the rules leaves the
        // hub and ntfy entries as update() supplied them.
        SourcesConfig::update(path, [&](SourcesConfig& config) {
            change(config);
            return true;
        });
    } catch (const Failure&) {
        // m_sources is left alone here, so the panes go on showing the last state that was loaded,
        // next to the message.
        m_sourcesUnreadable = true;
        Q_EMIT changed();
        setMessage(sourcesMessage);
        return false;
    }
    // Read back rather than patched, so the members hold what the file holds. The application-wide
    // notification comes last, once this model is up to date.
    m_sources = SourcesConfig::load(path);
    m_sourcesUnreadable = false;
    Q_EMIT changed();
    Q_EMIT m_services.notifications.tavioSourcesChanged();
    return true;
}

// Rewrites the whole rule list: the rows in their order, then the group settings in the order of
// allInboxGroups(), so the hash's arbitrary order does not reach the file.
void SettingsModel::saveRules()
{
    QList<NotificationRule> rules;
    for (const RuleRow& row : std::as_const(m_rules)) {
        const QString match = trimBlanks(row.match);
        // A row with a blank match, such as one still being filled in, is not stored but stays in
        // m_rules.
        if (match.isEmpty())
            continue;
        // Named, not braced: GCC 12 reads the braced temporary's absent source as unset.
        NotificationRule rule;
        rule.match = match;
        rule.level = row.level;
        rules.append(rule);
    }
    for (const InboxGroup group : allInboxGroups()) {
        const auto found = m_perSource.constFind(group);
        // A group with neither a level nor quiet hours of its own says nothing beyond the default,
        // so no rule is written for it. One with quiet hours from 22 to 7 and no level is written
        // with both ends and an absent level.
        if (found == m_perSource.cend() || (!found->level && !found->ownQuiet))
            continue;
        NotificationRule rule;
        rule.level = found->level;
        rule.source = toString(group);
        if (found->ownQuiet) {
            rule.quietStart = found->start;
            rule.quietEnd = found->end;
        }
        rules.append(rule);
    }
    writeSources([&rules](SourcesConfig& config) { config.rules = rules; });
}

void SettingsModel::saveThemes()
{
    QList<ThemeRule> rules;
    for (const ThemeRow& row : std::as_const(m_themes)) {
        ThemeRule rule;
        rule.name = row.name;
        for (const QString& piece : row.keywords.split(u',', Qt::SkipEmptyParts))
            rule.keywords.append(piece);
        rules.append(rule);
    }
    try {
        ThemeStore::standard().save(rules);
    } catch (const Failure&) {
        // The edited rows stay in m_themes. The return skips the notification below, since there
        // is no stored change to announce.
        m_themesUnreadable = true;
        Q_EMIT changed();
        setMessage(u"themes.json est illisible : rien n'a été modifié."_s);
        return;
    }
    Q_EMIT m_services.notifications.tavioThemesChanged();
}

SettingsModel::LoginStatus SettingsModel::readLoginStatus() const
{
    // Outside an installed application the login item is not even consulted.
    if (!m_services.installed || !m_services.installed())
        return LoginStatus::notFound;
    return LoginItem::isEnabled(m_services.program) ? LoginStatus::enabled
                                                    : LoginStatus::notRegistered;
}

bool SettingsModel::launchAtLogin() const
{
    return m_loginStatus == LoginStatus::enabled || m_loginStatus == LoginStatus::requiresApproval;
}

void SettingsModel::setLaunchAtLogin(bool on)
{
    QString error;
    bool done = true;
    // The status is read afresh rather than taken from m_loginStatus, which may date from the last
    // refresh.
    if (readLoginStatus() == LoginStatus::notFound) {
        done = false;
        error = u"indisponible dans cette version de développement"_s;
    } else if (on) {
        done = LoginItem::enable(m_services.program, &error);
    } else {
        LoginItem::disable();
    }
    if (done) {
        // Stored only once the change has worked, so a refused attempt does not count as a choice.
        // The value is inverted: switching off stores true.
        m_services.defaults.set(u"login.optOut"_s, !on);
        setMessage(std::nullopt);
    } else {
        setMessage(u"Ouverture de session : "_s + error);
    }
    // Read again rather than assumed, so that after a refusal the switch shows the real state.
    m_loginStatus = readLoginStatus();
    Q_EMIT changed();
}

// Returns true when the topic is in place afterwards, whether it was already there or has just
// been written. A malformed name, a missing server and a failed write give false.
bool SettingsModel::addTopic(const QString& topic)
{
    const QString trimmed = trimBlanks(topic);
    if (!Pairing::isTopic(trimmed)) {
        setMessage(u"Un sujet : lettres, chiffres, - et _ seulement (64 au plus)."_s);
        return false;
    }
    if (!m_sources.ntfy || m_sources.ntfy->server.isEmpty())
        return false;
    if (m_sources.ntfy->topics.contains(trimmed))
        return true;
    setMessage(std::nullopt);
    // A copy is changed, since m_sources should only move on when writeSources() has read the file
    // back.
    NtfyConfig ntfy = *m_sources.ntfy;
    ntfy.topics.append(trimmed);
    return writeSources([&ntfy](SourcesConfig& config) { config.ntfy = ntfy; });
}

void SettingsModel::removeTopic(const QString& topic)
{
    if (!m_sources.ntfy)
        return;
    NtfyConfig ntfy = *m_sources.ntfy;
    ntfy.topics.removeAll(topic);
    writeSources([&ntfy](SourcesConfig& config) { config.ntfy = ntfy; });
}

void SettingsModel::setServer(const QString& text)
{
    QString server = trimBlanks(text);
    // One trailing slash is dropped before the check, so that text ending in "host/" is stored
    // ending in "host".
    if (server.endsWith(u'/'))
        server.chop(1);
    const std::optional<QUrl> address = Pairing::httpsAddress(server);
    if (!address) {
        setMessage(u"Le serveur doit commencer par https://"_s);
        return;
    }
    setMessage(std::nullopt);
    writeSources([&server](SourcesConfig& config) {
        // The topics move over to the new server. They are taken from the configuration being
        // updated, not from m_sources, which may be older than the file.
        const QStringList topics = config.ntfy ? config.ntfy->topics : QStringList {};
        config.ntfy = NtfyConfig { server, topics };
    });
}

void SettingsModel::connectHub()
{
    m_pairing = waitingLine;
    m_pairingAddress.reset();
    Q_EMIT changed();
    // Called before the page is opened, because the state it returns goes into the page's address
    // and the answer should already be expected when it comes.
    const QString state = m_services.pairingWindow.expect();
    const QUrl page = Onboarding::hubPairingPage(state);
    // Kept in the same fully encoded form that the openFailed handler compares with.
    m_lastPage = page.toString(QUrl::FullyEncoded);
    // No browser: no wait, the address to open by hand; its link is still expected.
    if (!m_services.workspace.open(page)) {
        m_pairing = Onboarding::browserFailed;
        m_pairingAddress = page.toString(QUrl::FullyEncoded);
        Q_EMIT changed();
    }
}

void SettingsModel::disconnectHub()
{
    const Secrets secrets(m_services.secrets);
    // The tokens go first, and the hub user and the addresses only when both removals have passed.
    // A refusal on either account returns early, and the next try starts again from the first.
    for (const QString& account : { u"hub"_s, u"ntfy"_s }) {
        try {
            secrets.remove(account, u"tavio"_s);
        } catch (const Failure& failure) {
            // A token left in a locked keyring is no sign-out: the addresses stay, so that it is
            // still found and removed by the next try, and the pane still shows the connection.
            qCWarning(lcSettings).noquote() << "hub sign-out refused for" << account
                                            << "by the keyring:" << failure.description();
            QString why = failure.description();
            // The text continues a sentence after a colon, hence the small letter. The test keeps
            // the index valid when the description is empty.
            if (!why.isEmpty())
                why[0] = why.at(0).toLower();
            setMessage(u"Déconnexion impossible : "_s + why
                + u". Tavio reste connecté ; déverrouille le trousseau, puis réessaie."_s);
            return;
        }
    }
    m_services.defaults.remove(hubUserKey);
    writeSources([](SourcesConfig& config) {
        config.hub = std::nullopt;
        config.ntfy = std::nullopt;
    });
    m_pairing = std::nullopt;
    Q_EMIT changed();
    // Also refreshes the assistant's connections, which writeSources() does not do itself.
    reloadSources();
}

void SettingsModel::reloadSources()
{
    m_sources = SourcesConfig::load(SourcesConfig::url());
    m_hubUser = m_services.defaults.string(hubUserKey);
    Q_EMIT changed();
    m_assistant.connections().refreshConnections();
}

void SettingsModel::reloadLinks()
{
    // If this throws, m_links keeps its old content. saveLink(), deleteLink() and importFiles()
    // each catch the Failure.
    m_links = LinkStore::standard().loadStrict();
    Q_EMIT changed();
}

// Returns nothing on success and otherwise the text to show. With old given the link replaces it;
// without, it is merged in as a new one. Both checks come before the store is touched.
std::optional<QString> SettingsModel::saveLink(
    const QuickLink& link, const std::optional<QuickLink>& old)
{
    QuickLink clean;
    clean.name = trimBlanks(link.name);
    clean.url = trimBlanks(link.url);
    // An application made only of blanks is stored as none, not as an empty name.
    if (link.app && !trimBlanks(*link.app).isEmpty())
        clean.app = trimBlanks(*link.app);
    if (clean.name.isEmpty())
        return u"Donne un nom au lien."_s;
    if (const std::optional<QString> problem = QuickLink::problem(clean.url))
        return problem;
    const LinkStore store = LinkStore::standard();
    try {
        if (old) {
            // Replacing does not look for duplicates here. Merging does: with a single link handed
            // over, a count of 0 added means it was already stored.
            store.replace(*old, clean);
        } else if (store.merge({ clean }).added == 0) {
            return u"Ce lien existe déjà."_s;
        }
        reloadLinks();
    } catch (const Failure&) {
        return linksUnwritten;
    }
    return std::nullopt;
}

void SettingsModel::deleteLink(const QuickLink& link)
{
    try {
        LinkStore::standard().remove(link.name, link.url);
        reloadLinks();
    } catch (const Failure&) {
        setMessage(u"links.json est illisible : rien n'a été supprimé."_s);
    }
}

void SettingsModel::importRaycast()
{
    // window is the chooser's parent. The controller sets it when the window opens and clears it
    // on closing.
    if (!window || !m_services.pickFiles)
        return;
    const QStringList paths = m_services.pickFiles(window);
    if (paths.isEmpty())
        return;
    // The import waits for the next turn of the event loop, after the chooser's caller has
    // returned. The guarded pointer drops it if the model is gone by then.
    QPointer<SettingsModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, paths] {
            if (self)
                self->importFiles(paths);
        },
        Qt::QueuedConnection);
}

void SettingsModel::importFiles(const QStringList& paths)
{
    const LinkStore::ImportResult result = LinkStore::standard().importFiles(paths);
    try {
        reloadLinks();
    } catch (const Failure& failure) {
        // The import's own result is still told below.
        qCWarning(lcSettings).noquote() << "quick links not reloaded:" << failure.description();
    }
    // Unreadable files take precedence in the message: 5 added, 2 skipped and one failed file
    // names that file and leaves the duplicates out, while the same counts without a failure give
    // 5 and 2.
    if (!result.failed.isEmpty())
        setMessage(u"%1 liens importés. Illisible : %2."_s.arg(result.added)
                       .arg(result.failed.join(u", "_s)));
    else
        setMessage(
            u"%1 liens importés, %2 doublons ignorés."_s.arg(result.added).arg(result.skipped));
}

void SettingsModel::clearHistory()
{
    try {
        m_assistant.timer().clearHistory();
        setMessage(u"Historique du minuteur effacé."_s);
    } catch (const Failure& failure) {
        setMessage(u"Historique non effacé : "_s + failure.description());
    }
}

// Rereads what can change outside this window: the login item, the access to window titles and the
// hub user. Rules and themes are not reloaded, so edits still waiting to be saved are kept.
void SettingsModel::refreshStatus()
{
    m_loginStatus = readLoginStatus();
    m_trusted = m_services.workspace.canReadTitles();
    m_hubUser = m_services.defaults.string(hubUserKey);
    Q_EMIT changed();
    m_assistant.connections().refreshConnections();
}
