#include "Time/FolderClock.h"

#include "Base/Iso8601.h"

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

FolderClock::FolderClock(double maxGap)
    : m_maxGap(maxGap)
{
}

void FolderClock::sample(const std::optional<QString>& folder, const QDateTime& at)
{
    if (!folder) {
        m_running = false;
        m_last.reset();
        return;
    }
    const double interval = m_last ? double(m_last->at.msecsTo(at)) / 1000.0 : 0;
    const bool counts = m_last && m_last->folder == *folder && interval > 0 && interval <= m_maxGap;
    if (counts && m_running) {
        m_pending.last().seconds += interval;
    } else if (counts) {
        m_pending.append(FolderTime { *folder, m_last->at, interval });
        m_running = true;
    } else {
        m_running = false;
    }
    m_last = Sample { *folder, at };
}

QList<FolderTime> FolderClock::take()
{
    m_running = false;
    return std::exchange(m_pending, {});
}

void FolderClock::putBack(const QList<FolderTime>& stretches)
{
    m_pending = stretches + m_pending;
}

Json timingBody(const FolderTime& stretch)
{
    Json body = Json::object();
    body.insert(u"kind"_s, u"human"_s);
    body.insert(u"label"_s, u"zaro"_s);
    body.insert(u"folder"_s, stretch.folder);
    // std::llround rounds halves away from zero.
    body.insert(u"ms"_s, qint64(std::llround(stretch.seconds * 1000.0)));
    body.insert(u"started_at"_s, Iso8601::format(stretch.start));
    body.insert(u"source"_s, u"tavio"_s);
    body.insert(u"ok"_s, true);
    return body;
}
