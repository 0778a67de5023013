#pragma once

#include "Base/Scheduler.h"
#include "Notifications/InboxGroup.h"
#include "Notifications/SourcesConfig.h"
#include "Tavio/Settings/SettingsSection.h"
#include "VunLinks/QuickLink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class Assistant;
class Clock;
class Defaults;
class InternalNotifications;
class PairingWindow;
class SecretStore;
class ShortcutStatus;
class Workspace;

// The state of one open settings window: what the panes edit that lives in files (the rules
// and group settings of "sources.json", the themes, the push channel, the quick links), the
// login item, the hub connection and the window's message line. Rules and themes are saved
// 0.8 s after their last edit, each file with its own pending save, and at once on flush().
// A file that exists but cannot be read is never overwritten: the refusal becomes a French
// message and a flag. GUI thread only.
class SettingsModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 saveDelayMs = 800;

    // One word rule as an editable row.
    struct RuleRow {
        QUuid id;
        QString match;
        Level level = Level::glance;
        bool operator==(const RuleRow&) const = default;
    };
    // One group's own level and quiet window; the default follows the general rules.
    struct SourceSetting {
        std::optional<Level> level;
        bool ownQuiet = false;
        int start = 18;
        int end = 9;
        bool operator==(const SourceSetting&) const = default;
    };
    // One timer theme as an editable row; keywords joined by ", ".
    struct ThemeRow {
        QUuid id;
        QString name;
        QString keywords;
        bool operator==(const ThemeRow&) const = default;
    };
    // The autostart entry: enabled, absent, or not offered (a program run from its build
    // folder). The desktop never asks for an approval.
    enum class LoginStatus { notRegistered, enabled, requiresApproval, notFound };

    // What the model stands on; the shell's owner hands down its backends.
    struct Services {
        SecretStore& secrets;
        Workspace& workspace;
        Defaults& defaults;
        Clock& clock;
        // Where the sources and themes saved are announced, and the pairing's outcome heard.
        InternalNotifications& notifications;
        // The window the connect action's link is expected in.
        PairingWindow& pairingWindow;
        // The global shortcuts the desktop refused, which the shortcut rows tell.
        const ShortcutStatus& shortcuts;
        // Whether the program runs as installed, which the autostart entry needs.
        std::function<bool()> installed;
        // The program the autostart entry starts.
        QString program;
        // Chooses the files of a quick-link import; empty when the user cancels.
        std::function<QStringList(QWidget* parent)> pickFiles;
    };
    // The services over the application's stores and the given backends.
    static Services services(SecretStore& secrets, Workspace& workspace, Defaults& defaults,
        Clock& clock, InternalNotifications& notifications, PairingWindow& pairingWindow,
        const ShortcutStatus& shortcuts);

    SettingsModel(Assistant& assistant, SettingsSection section, Services services,
        QObject* parent = nullptr);
    ~SettingsModel() override;

    Assistant& assistant() const { return m_assistant; }
    const Services& services() const { return m_services; }
    Scheduler& scheduler() { return m_scheduler; }

    SettingsSection section() const { return m_section; }
    void setSection(SettingsSection section);
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    LoginStatus loginStatus() const { return m_loginStatus; }
    bool trusted() const { return m_trusted; }
    const SourcesConfig& sources() const { return m_sources; }
    bool sourcesUnreadable() const { return m_sourcesUnreadable; }
    const QList<RuleRow>& rules() const { return m_rules; }
    const QHash<InboxGroup, SourceSetting>& perSource() const { return m_perSource; }
    // A group's setting, or the default one.
    SourceSetting setting(InboxGroup group) const;
    const QList<ThemeRow>& themes() const { return m_themes; }
    bool themesUnreadable() const { return m_themesUnreadable; }
    const QList<QuickLink>& links() const { return m_links; }
    const std::optional<QString>& hubUser() const { return m_hubUser; }
    const std::optional<QString>& pairing() const { return m_pairing; }
    // The pairing page to open by hand, when the browser could not open it.
    const std::optional<QString>& pairingAddress() const { return m_pairingAddress; }
    // The window the import's chooser is shown over.
    QPointer<QWidget> window;

    // Edits of the panes; each schedules the save of its file.
    void setRules(const QList<RuleRow>& rules);
    void setPerSource(const QHash<InboxGroup, SourceSetting>& perSource);
    void setSetting(InboxGroup group, const SourceSetting& setting);
    void setThemes(const QList<ThemeRow>& themes);

    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);
    // True when the topic is in the saved list afterwards.
    bool addTopic(const QString& topic);
    void removeTopic(const QString& topic);
    void setServer(const QString& text);
    void connectHub();
    void disconnectHub();
    // Nothing on success, else the French message to show.
    std::optional<QString> saveLink(const QuickLink& link, const std::optional<QuickLink>& old);
    void deleteLink(const QuickLink& link);
    void importRaycast();
    void importFiles(const QStringList& paths);
    void clearHistory();

    // Reads the login item, the trust and the hub user again; the assistant's connections too.
    void refreshStatus();
    // Runs the pending saves at once.
    void flush();
    // Whether a save waits for its pause.
    bool hasPendingSave() const;

    // The pairing line while the browser finishes the connection.
    static inline const QString waitingLine
        = QStringLiteral("En attente : termine la connexion dans le navigateur.");
    static inline const QString sourcesMessage = QStringLiteral(
        "sources.json est illisible : rien n'a été modifié. Demande de l'aide pour le réparer.");

Q_SIGNALS:
    void sectionChanged();
    void messageChanged();
    // Any other published field changed.
    void changed();

private:
    LoginStatus readLoginStatus() const;
    void scheduleRules();
    void scheduleThemes();
    void saveRules();
    void saveThemes();
    void reloadSources();
    // Changes the file as read again under its lock; the failure and success handling of
    // every write of "sources.json".
    bool writeSources(const std::function<void(SourcesConfig&)>& change);
    void reloadLinks();

    Assistant& m_assistant;
    Services m_services;
    Scheduler m_scheduler;

    SettingsSection m_section;
    std::optional<QString> m_message;
    LoginStatus m_loginStatus = LoginStatus::notRegistered;
    bool m_trusted = false;
    SourcesConfig m_sources;
    bool m_sourcesUnreadable = false;
    QList<RuleRow> m_rules;
    QHash<InboxGroup, SourceSetting> m_perSource;
    QList<ThemeRow> m_themes;
    bool m_themesUnreadable = false;
    QList<QuickLink> m_links;
    std::optional<QString> m_hubUser;
    std::optional<QString> m_pairing;
    std::optional<QString> m_pairingAddress;
    // The pairing page opened last.
    QString m_lastPage;
    bool m_loading = true;
    // One pending save per file, so that a rule and a theme edited in one pause are both
    // written.
    Delay m_rulesTask { m_scheduler };
    Delay m_themesTask { m_scheduler };
};

QString toString(SettingsModel::LoginStatus status);
