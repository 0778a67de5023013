#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class Clock;

// The connect actions' one-time state, in memory only: for 600 s after expect(), a pairing link
// carrying it pairs without a question. One for the application, shared by the actions that
// open the hub's pairing page and the flow that receives the link; closed at launch.
class PairingWindow {
public:
    static constexpr qint64 seconds = 600;

    explicit PairingWindow(Clock& clock);
    PairingWindow(const PairingWindow&) = delete;
    PairingWindow& operator=(const PairingWindow&) = delete;

    // Opens the window with a new state, replacing the previous one. The state goes to the page
    // as its query item "state".
    QString expect();
    // Whether the window is open and the state is the one it expects.
    bool expects(const QString& state) const;
    // Any later link is asked about until the next expect().
    void close();

private:
    Clock& m_clock;
    QDateTime m_until;
    QByteArray m_state;
};
