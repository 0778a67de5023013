#include "support/FakeWorkspace.h"

bool FakeWorkspace::open(const QUrl& url)
{
    m_opened.append({ url, std::nullopt });
    return !m_refusing;
}

bool FakeWorkspace::open(const QUrl& url, const QString& desktopEntry)
{
    m_opened.append({ url, desktopEntry });
    return !m_failing.contains(desktopEntry);
}

std::optional<QString> FakeWorkspace::application(const QString& name) const
{
    const auto found = m_installed.constFind(name);
    if (found == m_installed.cend())
        return std::nullopt;
    return *found;
}
