#pragma once

#include <QObject>
#include <QString>

// The application's internal notifications, one signal each. Posters emit, listeners connect;
// the application makes one and hands it to both.
class InternalNotifications : public QObject {
    Q_OBJECT
public:
    explicit InternalNotifications(QObject* parent = nullptr);

Q_SIGNALS:
    // "sources.json" was changed: rules, sources and openers are to be read again.
    void tavioSourcesChanged();
    // The themes file was saved: the assistant reloads its themes.
    void tavioThemesChanged();
    // This computer was paired with a hub account; user is the hub's name for it, or empty.
    void tavioPaired(const QString& user);
    // A pairing link could not be used; error is the French text the user was shown.
    void tavioPairingFailed(const QString& error);
    // The shortcut recorder stored or removed a global shortcut: register them all again.
    void tavioShortcutsChanged();
    // The shortcut recorder waits for a key combination: the global shortcuts stand down.
    void tavioShortcutsSuspend();
};
