#include "support/FakeWorkspace.h"

bool FakeWorkspace::open(const QUrl& url)
{
    m_opened.append({ url, std::nullopt });
    return true;
}

bool FakeWorkspace::open(const QUrl& url, const QString& desktopEntry)
{
    m_opened.append({ url, desktopEntry });
    return !m_failing.contains(desktopEntry);
}
