#include "MCP/MCPLog.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMCPLog, "fr.vun.tavio.mcp.log")

QString MCPLogEntry::decisionTitle() const
{
    if (decision == u"allow")
        return u"Autorisé"_s;
    if (decision == u"session")
        return u"Autorisé pour la session"_s;
    if (decision == u"ask:yes")
        return u"Autorisé par toi"_s;
    if (decision == u"ask:no")
        return u"Refusé par toi"_s;
    if (decision == u"ask:timeout")
        return u"Refusé (pas de réponse)"_s;
    return u"Refusé (règle)"_s;
}

QByteArray MCPLogEntry::toJsonLine() const
{
    Json object = Json::object();
    object.insert(u"at"_s, Json(Iso8601::format(at)));
    object.insert(u"client"_s, Json(client));
    object.insert(u"tool"_s, Json(tool));
    object.insert(u"decision"_s, Json(decision));
    object.insert(u"ok"_s, Json(ok));
    object.insert(u"ms"_s, Json(ms));
    object.insertIf(u"error"_s, error);
    return JsonWriter::write(object);
}

std::optional<MCPLogEntry> MCPLogEntry::fromJsonLine(const QByteArray& line)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue at = object.value(u"at"_s);
    const QJsonValue client = object.value(u"client"_s);
    const QJsonValue tool = object.value(u"tool"_s);
    const QJsonValue decision = object.value(u"decision"_s);
    const QJsonValue ok = object.value(u"ok"_s);
    if (!at.isString() || !client.isString() || !tool.isString() || !decision.isString()
        || !ok.isBool())
        return std::nullopt;
    const auto date = Iso8601::parse(at.toString());
    const auto ms = JsonRead::integer(object.value(u"ms"_s));
    if (!date || !ms)
        return std::nullopt;
    MCPLogEntry entry { *date, client.toString(), tool.toString(), decision.toString(), ok.toBool(),
        *ms, std::nullopt };
    if (!JsonRead::optional(object, u"error"_s, entry.error, JsonRead::string))
        return std::nullopt;
    return entry;
}

namespace {

QList<QByteArray> nonEmptyLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    return lines;
}

} // namespace

MCPLogStore MCPLogStore::standard()
{
    return MCPLogStore(TavioHome::file(u"mcp-log.jsonl"_s));
}

// The open log file, shared by the copies of one store.
struct MCPLogStore::Appender {
    QMutex lock;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    ~Appender()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Still the file at the path: a trim or a hand replaced it, or it was removed, else.
    bool current(const QByteArray& path) const
    {
        struct stat status { };
        return fd >= 0 && ::stat(path.constData(), &status) == 0 && status.st_dev == device
            && status.st_ino == inode;
    }

    // Never truncates or replaces: an existing file is only ever appended to, and only a
    // missing one is created (0600).
    void open(const QString& url, const QByteArray& path)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        try {
            FileStore::makeDir(QFileInfo(url).absolutePath());
        } catch (const Failure&) {
            // The open below fails and says so.
        }
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd >= 0 || errno != ENOENT)
                break;
            fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC,
                S_IRUSR | S_IWUSR);
            // Another process may have created it in between: open that one.
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            qCWarning(lcMCPLog) << "call log cannot be opened, line lost:"
                                << qt_error_string(errno);
            return;
        }
        struct stat status { };
        ::fstat(fd, &status);
        device = status.st_dev;
        inode = status.st_ino;
    }
};

MCPLogStore::MCPLogStore(QString url)
    : m_url(std::move(url))
    , m_appender(std::make_shared<Appender>())
{
}

void MCPLogStore::append(const MCPLogEntry& entry) const
{
    const QByteArray line = entry.toJsonLine() + '\n';
    const QByteArray path = QFile::encodeName(m_url);
    const QMutexLocker locker(&m_appender->lock);
    if (!m_appender->current(path))
        m_appender->open(m_url, path);
    if (m_appender->fd < 0)
        return;
    // One write on a descriptor opened for appending, so the line lands whole at the end.
    if (::write(m_appender->fd, line.constData(), size_t(line.size())) != line.size())
        qCWarning(lcMCPLog) << "call log line lost:" << qt_error_string(errno);
}

QList<MCPLogEntry> MCPLogStore::load(qsizetype last) const
{
    QList<MCPLogEntry> entries;
    if (last <= 0)
        return entries;
    const FileStore::Read read = FileStore::read(m_url);
    if (!read.ok())
        return entries;
    const QList<QByteArray> lines = nonEmptyLines(read.bytes);
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - last); i < lines.size(); ++i) {
        if (auto entry = MCPLogEntry::fromJsonLine(lines[i]))
            entries.append(std::move(*entry));
    }
    return entries;
}

void MCPLogStore::trim(qsizetype keep) const
{
    keep = std::max<qsizetype>(keep, 0);
    const FileStore::Read read = FileStore::read(m_url);
    if (!read.ok())
        return;
    const QList<QByteArray> lines = nonEmptyLines(read.bytes);
    if (lines.size() <= keep)
        return;
    QByteArray kept;
    for (qsizetype i = lines.size() - keep; i < lines.size(); ++i)
        kept += lines[i] + '\n';
    try {
        FileStore::writeAtomic(m_url, kept, FileStore::privateFile);
    } catch (const Failure& failure) {
        qCWarning(lcMCPLog) << "call log not trimmed:" << failure.description();
    }
}
