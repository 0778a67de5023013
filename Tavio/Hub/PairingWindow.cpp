#include "Tavio/Hub/PairingWindow.h"

#include "Base/Clock.h"
#include "Base/SameBytes.h"

#include <QRandomGenerator>

#include <array>

PairingWindow::PairingWindow(Clock& clock)
    : m_clock(clock)
{
}

QString PairingWindow::expect()
{
    std::array<quint32, 8> random {};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    const QByteArray bytes(reinterpret_cast<const char*>(random.data()), sizeof(random));
    // Letters, digits, "-" and "_" only: it travels in query strings as it is.
    m_state = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    m_until = m_clock.now().addSecs(seconds);
    return QString::fromLatin1(m_state);
}

bool PairingWindow::expects(const QString& state) const
{
    // The state is compared only within the window, and only with the one of the last connect
    // action.
    return m_clock.now() <= m_until && !m_state.isEmpty() && sameBytes(m_state, state.toUtf8());
}

void PairingWindow::close()
{
    m_until = {};
    m_state.clear();
}
