#include "Platform/FileSearchDesktop.h"

#include "Base/Clock.h"
#include "Platform/TrackerSearch.h"

#include <QDir>

FileSearchDesktop::Options FileSearchDesktop::Options::standard()
{
    Options options;
    options.trackerServices = TrackerSearch::defaultServices();
    return options;
}

FileSearchDesktop::FileSearchDesktop(Clock& clock, Options options, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_options(std::move(options))
{
    if (m_options.home.isEmpty())
        m_options.home = QDir::homePath();
    m_thread.setObjectName(QStringLiteral("tavio.files"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

FileSearchDesktop::~FileSearchDesktop()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

void FileSearchDesktop::stop()
{
    ++m_generation;
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
}

void FileSearchDesktop::run(const ParsedQuery& query, Done done)
{
    stop();
    FolderAccess::prime();
    if (query.isEmpty()) {
        done({});
        return;
    }
    const quint64 generation = m_generation;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    const std::optional<qint64> since = FileHits::since(query, m_clock.now(), m_options.calendar);
    const Options options = m_options;
    QMetaObject::invokeMethod(
        m_worker,
        [this, query, since, options, cancelled, generation, done = std::move(done)] {
            if (cancelled->load())
                return;
            std::optional<QList<FileHits::Hit>> hits = TrackerSearch::search(
                options.trackerServices, options.home, query, since, options.trackerTimeoutMs);
            if (!hits && !cancelled->load())
                hits = HomeWalk::walk(options.home, query, since, options.bounds, *cancelled);
            if (!hits || cancelled->load())
                return;
            const QList<QUrl> urls = FileHits::ranked(
                *hits, FileHits::lastUses(FileHits::recentlyUsedFile()), examined, delivered);
            // Delivered on the GUI thread, only if no run or stop came meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, urls, generation, done] {
                    if (generation == m_generation)
                        done(urls);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
