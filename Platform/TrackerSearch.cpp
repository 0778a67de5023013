#include "Platform/TrackerSearch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFileSearch, "fr.vun.tavio.filesearch")

namespace TrackerSearch {

namespace {

// Candidates, most recently changed first; the final order and cut are the caller's.
constexpr int candidates = 2000;

// Reads the whole pipe until its writer closes it, or the deadline passes.
std::optional<QByteArray> readAll(int fd, QDeadlineTimer deadline)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        pollfd wait { fd, POLLIN, 0 };
        const int ready = ::poll(&wait, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready <= 0)
            return std::nullopt;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

// The endpoint's cursor: per row, the column count, each column's type, each value's end
// offset, then the values, each followed by a NUL; integers in the host's byte order.
std::optional<QList<QStringList>> rows(const QByteArray& bytes)
{
    QList<QStringList> out;
    qsizetype at = 0;
    const auto int32 = [&](qint32* value) {
        if (at + 4 > bytes.size())
            return false;
        std::memcpy(value, bytes.constData() + at, 4);
        at += 4;
        return true;
    };
    while (at < bytes.size()) {
        qint32 columns = 0;
        if (!int32(&columns) || columns < 0 || columns > 64)
            return std::nullopt;
        QList<qint32> ends(columns);
        qint32 ignored = 0;
        for (qint32 i = 0; i < columns; ++i)
            if (!int32(&ignored))
                return std::nullopt;
        for (qint32 i = 0; i < columns; ++i)
            if (!int32(&ends[i]))
                return std::nullopt;
        QStringList row;
        qint32 begin = 0;
        for (qint32 i = 0; i < columns; ++i) {
            if (ends[i] < begin || at + ends[i] >= bytes.size())
                return std::nullopt;
            row.append(QString::fromUtf8(bytes.constData() + at + begin, ends[i] - begin));
            begin = ends[i] + 1;
        }
        at += begin;
        out.append(row);
    }
    return out;
}

} // namespace

QStringList defaultServices()
{
    return { u"org.freedesktop.Tracker3.Miner.Files"_s, u"org.freedesktop.LocalSearch3"_s };
}

Request request(const QString& home, const ParsedQuery& query, std::optional<qint64> since)
{
    Request request;
    QString filters;
    QString homeURL = QUrl::fromLocalFile(home).toString(QUrl::FullyEncoded);
    if (!homeURL.endsWith(u'/'))
        homeURL += u'/';
    request.arguments.insert(u"home"_s, homeURL);
    filters += u"  FILTER (STRSTARTS(?url, ~home))\n"_s;
    for (qsizetype i = 0; i < query.terms.size(); ++i) {
        const QString name = u"t%1"_s.arg(i);
        request.arguments.insert(name, query.terms[i]);
        filters += u"  FILTER (CONTAINS(LCASE(tracker:unaccent(?name)), ~%1))\n"_s.arg(name);
    }
    QString kind;
    if (query.kind) {
        QStringList tests;
        const QStringList types = FileHits::mimeTypes(*query.kind);
        for (qsizetype i = 0; i < types.size(); ++i) {
            const QString name = u"k%1"_s.arg(i);
            request.arguments.insert(name, types[i]);
            tests.append(types[i].endsWith(u'/') ? u"STRSTARTS(?mime, ~%1)"_s.arg(name)
                                                 : u"?mime = ~%1"_s.arg(name));
        }
        kind = u"  ?file nie:interpretedAs ?element . ?element nie:mimeType ?mime .\n"
               u"  FILTER (%1)\n"_s.arg(tests.join(u" || "_s));
    }
    if (since) {
        request.arguments.insert(u"since"_s, qlonglong(*since / 1000));
        filters += u"  FILTER (?modified >= ~since)\n"_s;
    }
    request.sparql = u"SELECT DISTINCT ?url ?modified WHERE {\n"
                     u"  ?file a nfo:FileDataObject ; nie:url ?url ; nfo:fileName ?name ;\n"
                     u"    nfo:fileLastModified ?modified .\n"_s
        + kind + filters + u"} ORDER BY DESC(?modified) LIMIT %1"_s.arg(candidates);
    return request;
}

std::optional<QList<FileHits::Hit>> search(const QStringList& services, const QString& home,
    const ParsedQuery& query, std::optional<qint64> since, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const Request asked = request(home, query, since);
    for (const QString& service : services) {
        const QDeadlineTimer deadline(timeoutMs);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return std::nullopt;
        QDBusMessage reply;
        {
            QDBusMessage call
                = QDBusMessage::createMethodCall(service, u"/org/freedesktop/Tracker3/Endpoint"_s,
                    u"org.freedesktop.Tracker3.Endpoint"_s, u"Query"_s);
            call << asked.sparql << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))
                 << asked.arguments;
            ::close(fds[1]); // the message holds its own copy until it goes
            reply = bus.call(call, QDBus::Block, timeoutMs);
        }
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ::close(fds[0]);
            if (reply.errorName() != u"org.freedesktop.DBus.Error.ServiceUnknown"
                && reply.errorName() != u"org.freedesktop.DBus.Error.NameHasNoOwner")
                qCInfo(lcFileSearch, "Tavio: %s: %s", qPrintable(service),
                    qPrintable(reply.errorMessage()));
            continue;
        }
        const std::optional<QByteArray> bytes = readAll(fds[0], deadline);
        ::close(fds[0]);
        const std::optional<QList<QStringList>> table = bytes ? rows(*bytes) : std::nullopt;
        if (!table)
            continue;
        QList<FileHits::Hit> hits;
        for (const QStringList& row : *table) {
            const QUrl url(row.value(0));
            const QDateTime modified = QDateTime::fromString(row.value(1), Qt::ISODateWithMs);
            if (url.isLocalFile() && modified.isValid())
                hits.append({ url.toLocalFile(), modified.toMSecsSinceEpoch() });
        }
        return hits;
    }
    return std::nullopt;
}

} // namespace TrackerSearch
