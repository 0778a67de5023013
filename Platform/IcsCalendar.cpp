/*
 * Turns the user's list of calendar files and web addresses into the events of an interval. Each
 * entry is checked again at every call, and ends up as a local path, an address or nothing. Paths
 * go straight to a small thread pool that reads and parses them; addresses are first downloaded on
 * the calling thread, then parsed in the same pool. Results are joined in list order, and a
 * calendar that fails or passes a bound adds no events without stopping the rest.
 */
#include "Platform/IcsCalendar.h"

#include "Base/Defaults.h"
#include "Platform/IcsEvents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <vector>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCalendar, "fr.vun.tavio.calendar")

namespace {

// Literal addresses only: the name "localhost" does not match, since what it leads to depends on
// name lookup. QUrl gives an IPv6 host without its brackets, hence "::1".
bool isLoopback(const QString& host)
{
    return host == u"127.0.0.1"_s || host == u"::1"_s;
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file past the bound gives nothing, the same result as one that cannot be opened.
    if (file.size() > IcsCalendar::maxBytes)
        return std::nullopt;
    return file.read(IcsCalendar::maxBytes + 1);
}

// A calendar read on a worker thread: nothing when its file cannot be read.
using Outcome = std::optional<IcsEvents::Reading>;

// Says why a calendar gave nothing; an address may carry a private token, so only its host is
// named.
void report(const Outcome& outcome, const QString& name)
{
    if (!outcome)
        qCInfo(lcCalendar).noquote() << "Tavio: calendar file unreadable:" << name;
    else if (outcome->exceeded)
        qCInfo(lcCalendar).noquote() << u"Tavio: calendar skipped (%1): %2"_s.arg(
            QString::fromLatin1(IcsEvents::toString(*outcome->exceeded)), name);
}

} // namespace

QString IcsCalendar::sourcesKey()
{
    return u"calendar.sources"_s;
}

IcsCalendar::IcsCalendar(
    Defaults& defaults, QTimeZone local, PlainHttp plainHttp, IcsEvents::Limits limits)
    : m_defaults(defaults)
    , m_local(std::move(local))
    , m_plainHttp(plainHttp)
    , m_limits(limits)
{
    m_readers.setMaxThreadCount(2);
    // Never to a less safe scheme (https to http); no credentials go with a request.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

IcsCalendar::~IcsCalendar() = default;

std::optional<IcsCalendar::Source> IcsCalendar::source(const QString& entry) const
{
    QString text = entry.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(u"webcal://"_s, Qt::CaseInsensitive))
        text = u"https://"_s + text.mid(9);
    if (text.startsWith(u"https://"_s, Qt::CaseInsensitive)
        || text.startsWith(u"http://"_s, Qt::CaseInsensitive)) {
        QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        const bool secure = url.scheme() == u"https"_s;
        if (!secure && !(m_plainHttp == PlainHttp::loopback && isLoopback(url.host())))
            return std::nullopt;
        // Calendars are read without credentials.
        url.setUserInfo(QString());
        return Source { std::nullopt, url };
    }
    QString path;
    if (text.startsWith(u"file:"_s, Qt::CaseInsensitive))
        path = QUrl(text).toLocalFile();
    else if (text.startsWith(u"~/"_s))
        path = QDir::homePath() + text.mid(1);
    else
        path = text;
    // A relative path would depend on the process's working directory. An address that is not a
    // local file gives an empty path and stops here too.
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return Source { path, std::nullopt };
}

// An entry that is not a string still takes a place, as nothing, so that access() can tell a list
// of unusable entries from an empty one.
QList<std::optional<IcsCalendar::Source>> IcsCalendar::sources() const
{
    QList<std::optional<Source>> found;
    for (const QVariant& entry : m_defaults.list(sourcesKey()).value_or(QVariantList()))
        found.append(
            entry.typeId() == QMetaType::QString ? source(entry.toString()) : std::nullopt);
    return found;
}

// No request is sent: an address that is well formed and allowed counts as readable, even if
// fetching it later fails.
CalendarSource::Access IcsCalendar::access()
{
    const QList<std::optional<Source>> listed = sources();
    if (listed.isEmpty())
        return Access::notDetermined;
    const bool any = std::any_of(listed.begin(), listed.end(),
        [](const std::optional<Source>& source) { return source.has_value(); });
    return any ? Access::fullAccess : Access::denied;
}

QCoro::Task<std::optional<QByteArray>> IcsCalendar::fetch(QUrl address)
{
    QNetworkRequest request(address);
    // Qt counts this time while no bytes arrive, so a slow but steady download may last longer
    // than 15 seconds.
    request.setTransferTimeout(fetchTimeoutMs);
    // All calendars share one network manager: cookies and cached logins are neither sent nor kept
    // between them.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network.get(request));
    QNetworkReply* pending = reply.get();
    QObject::connect(pending, &QNetworkReply::downloadProgress, pending,
        [pending](qint64 received, qint64 total) {
            // An unknown total is reported as -1 and never passes the bound; the bytes received
            // then decide.
            if (received > maxBytes || total > maxBytes) {
                // The mark is set before abort(), which itself emits finished() and may resume the
                // coroutine waiting below.
                pending->setProperty("tooLarge", true);
                pending->abort();
            }
        });
    co_await pending;
    const bool tooLarge = reply->property("tooLarge").toBool();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge || reply->error() != QNetworkReply::NoError || status != 200) {
        // The address may carry a private token: it is not logged.
        qCInfo(lcCalendar) << "Tavio: a calendar address could not be read (" << status
                           << reply->error() << (tooLarge ? "too large" : "") << ")";
        co_return std::nullopt;
    }
    const QByteArray data = reply->readAll();
    if (data.size() > maxBytes)
        co_return std::nullopt;
    co_return data;
}

QCoro::Task<QList<CalendarSource::Event>> IcsCalendar::events(QDateTime start, QDateTime end)
{
    // Every file is read and every address asked at once; the calendars are then taken in the
    // order listed. The reads run on the workers: whatever a calendar holds, this thread waits
    // for it without blocking.
    const QTimeZone local = m_local;
    const IcsEvents::Limits limits = m_limits;
    // Captures copies only, because it runs on a worker thread and must not touch this object's
    // members.
    const auto parse = [start, end, local, limits](const QByteArray& bytes) {
        return Outcome(IcsEvents::read(bytes, start, end, local, limits));
    };
    struct Pending {
        QString name;
        std::optional<QFuture<Outcome>> reading;
        std::optional<QCoro::Task<std::optional<QByteArray>>> fetch;
    };
    std::vector<Pending> pending;
    for (const std::optional<Source>& source : sources()) {
        if (!source)
            continue;
        if (source->file) {
            const QString path = *source->file;
            pending.push_back(Pending { path,
                QtConcurrent::run(&m_readers,
                    [path, parse] {
                        const std::optional<QByteArray> bytes = readFile(path);
                        return bytes ? parse(*bytes) : Outcome();
                    }),
                std::nullopt });
        } else {
            // A QCoro task starts running when it is called, so the request is already sent while
            // the loop goes on to the next entry.
            pending.push_back(Pending { u"an address on "_s + source->address->host(), std::nullopt,
                fetch(*source->address) });
        }
    }
    QList<Event> found;
    for (Pending& item : pending) {
        if (item.fetch) {
            const QCoro::Task<std::optional<QByteArray>>& fetching = *item.fetch;
            const std::optional<QByteArray> bytes = co_await fetching;
            if (!bytes)
                continue;
            // From here an address is handled like a file: reading is set on both paths before it
            // is awaited below.
            item.reading = QtConcurrent::run(&m_readers, parse, *bytes);
        }
        const QFuture<Outcome>& reading = *item.reading;
        const Outcome outcome = co_await reading;
        report(outcome, item.name);
        // A calendar past a bound is left out whole.
        if (outcome && !outcome->exceeded)
            found.append(outcome->events);
    }
    co_return found;
}
