#pragma once

#include "AutoFillExtension/CodePicker.h"
#include "Platform/Windows.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <optional>

class Clock;
class OwnerAuth;
class Pasteboard;
class SecretStore;
class TextTyper;

struct CredentialProviderTiming {
    // How long the window focused at start has to take the focus back before the code is
    // copied instead of typed.
    std::chrono::milliseconds focusWait = std::chrono::seconds(2);
    // How long a copied code stays on the clipboard.
    std::chrono::milliseconds clipboard = std::chrono::seconds(30);
};

// One request of the AutoFill program: the site it is for, the picker, and the chosen code
// handed to the window that had the focus when the program started: typed there once it has
// the focus back, else copied for a while. Ends with finished(0) once a code was given, 1 when
// the request was cancelled.
class CredentialProvider : public QObject {
    Q_OBJECT
public:
    using Timing = CredentialProviderTiming;

    CredentialProvider(SecretStore& store, OwnerAuth& auth, Pasteboard& pasteboard,
        Windows& windows, TextTyper& typer, Clock& clock, Timing timing = {},
        QObject* parent = nullptr);
    ~CredentialProvider() override;

    // The site of the request from its service identifiers: the host of the first that is an
    // address with a host, else the identifier itself, the first one not empty winning.
    static QString site(const QStringList& identifiers);

    // Reads the focused window, works out the site (from the identifiers, else from that
    // window's title), and shows the picker.
    void prepare(const QStringList& identifiers);

    CodePicker* picker() const { return m_picker; }
    const std::optional<FocusedWindow>& target() const { return m_target; }
    // Whether a picked code waits on the clipboard for its clear.
    bool copying() const { return m_copying; }

Q_SIGNALS:
    void finished(int status);

private:
    void pick(QUuid id);
    void deliver(const QString& code);
    void copyCode(const QString& code);
    void finish(int status);

    SecretStore& m_store;
    OwnerAuth& m_auth;
    Pasteboard& m_pasteboard;
    Windows& m_windows;
    TextTyper& m_typer;
    Clock& m_clock;
    Timing m_timing;

    std::optional<FocusedWindow> m_target;
    QPointer<CodePicker> m_picker;
    QTimer m_poll;
    bool m_given = false;
    bool m_copying = false;
    bool m_finished = false;
};
