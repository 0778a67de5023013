#include "Tavio/Launcher/LauncherState.h"

LauncherState::LauncherState(QObject* parent)
    : QObject(parent)
{
}

LauncherState::~LauncherState() = default;

void LauncherState::setQuery(const QString& query)
{
    // The observer runs on every assignment, the model's own resets included.
    if (m_query != query) {
        m_query = query;
        Q_EMIT queryChanged();
    }
    queryAssigned();
}

void LauncherState::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void LauncherState::setFlash(const std::optional<QString>& flash)
{
    if (m_flash == flash)
        return;
    m_flash = flash;
    Q_EMIT flashChanged();
}

bool LauncherState::isList() const
{
    return m_mode == Mode::search || m_mode == Mode::clipboard || m_mode == Mode::bookmarks;
}
