#pragma once

#include "Family/FamilyUpdates.h"
#include "Tools/TavioSetup.h"
#include "VunKit/VunApp.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;
class Workspace;

// The "Famille" section: the applications the hub chose for this person, then every family
// application with its installed and latest versions and the one action that fits (open,
// install from its download page, update). Installed versions come from the applications'
// desktop entries ("X-Vun-Version"), read again whenever the application becomes active; the
// latest ones from the update feeds, one after the other, each time the pane is shown.
class FamilyAppsPane : public QWidget {
    Q_OBJECT
public:
    FamilyAppsPane(Workspace& workspace, QUrl feedBase = FamilyUpdates::feedBase(),
        int timeoutMs = FamilyUpdates::fetchTimeoutMs, QWidget* parent = nullptr);
    ~FamilyAppsPane() override;

    // "Installée : 1.4 · dernière : 1.5 · une mise à jour t'attend".
    QString help(VunApp app, FamilyAppState state) const;
    void act(VunApp app, FamilyAppState state);
    void open(VunApp app);
    // Reads the installed apps again, then the feeds; the rows follow app by app.
    QCoro::Task<> refresh();
    void readInstalled();

    const QHash<VunApp, QString>& installed() const { return m_installed; }
    const QHash<VunApp, QString>& latest() const { return m_latest; }
    // Whether a refresh is still reading the feeds.
    bool refreshing() const { return m_refreshing; }

    // The desktop entry keys of the installed version and of the update route.
    static inline const QString versionKey = QStringLiteral("X-Vun-Version");
    static QString routeKey();

Q_SIGNALS:
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    FamilyAppState state(VunApp app) const;

    Workspace& m_workspace;
    QUrl m_feedBase;
    int m_timeoutMs;
    QNetworkAccessManager m_network;
    QHash<VunApp, QString> m_latest;
    QHash<VunApp, QString> m_installed;
    QSet<VunApp> m_updateRoute;
    TavioSetup m_setup;
    QVBoxLayout* m_column;
    // A refresh stops when the pane is hidden: it checks the generation it started with.
    int m_generation = 0;
    bool m_refreshing = false;
    // Shown, and to refresh at its first paint: when it comes into sight.
    bool m_refreshWanted = false;
};
