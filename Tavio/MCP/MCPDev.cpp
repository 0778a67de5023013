#include "Tavio/MCP/MCPDev.h"

#include "Base/Json.h"
#include "Tavio/MCP/MCPAssembly.h"

#include "Base/Clock.h"
#include "Base/Decimal.h"
#include "Base/FileStore.h"
#include "Hub/HubPaths.h"
#include "MCP/MCPAsk.h"
#include "MCP/MCPHTTPServer.h"
#include "MCP/MCPTokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace MCPDev {

namespace {

// One write per line, so lines from the server's thread never interleave with others.
void line(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A write may take only part of the bytes: if 60 of 100 go out, the next turn starts at
        // byte 60 with 40 left. An error drops the rest of the line.
        const ssize_t n
            = ::write(STDERR_FILENO, bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return;
        written += n;
    }
}

// An address the upstreams can reach: absolute, with a host.
std::optional<QUrl> address(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    const QUrl url(value, QUrl::StrictMode);
    // An unset, malformed or relative value counts as no address, and the upstream concerned is
    // then not created.
    if (value.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Answers each ask by the mode: yes and no call done before returning, so there is nothing left to
// cancel and the returned Cancel is empty. Any other mode, unset included, leaves the ask waiting.
MCPHub::Confirm confirm(const QString& mode)
{
    return [mode](const MCPAsk& ask, MCPHub::ConfirmDone done) -> MCPHub::Cancel {
        line(u"ask: "_s + ask.client + u' ' + ask.tool + u" — "_s + ask.summary);
        if (mode == u"yes") {
            done(true);
            return {};
        }
        if (mode == u"no") {
            done(false);
            return {};
        }
        // Nobody answers here: the hub's own time-out comes first and withdraws the wait.
        auto* wait = new QTimer(QCoreApplication::instance());
        wait->setSingleShot(true);
        // The timer is also the context object, so the connection goes with it. It is deleted
        // later, not here, because its own signal is still being delivered.
        QObject::connect(wait, &QTimer::timeout, wait, [wait, done] {
            wait->deleteLater();
            done(false);
        });
        wait->start(std::chrono::hours(1));
        // The timer may have fired and been deleted before the hub cancels. The QPointer is then
        // null and the cancel does nothing, where a raw pointer would dangle.
        return [wait = QPointer<QTimer>(wait), done] {
            if (!wait)
                return;
            wait->stop();
            wait->deleteLater();
            done(false);
        };
    };
}

} // namespace

// Takes 0 to 65535, so the cast to quint16 loses nothing: 65536 gives no port instead of wrapping
// to 0. Port 0 is accepted and leaves the choice to the system.
std::optional<quint16> parsePort(const QString& text)
{
    const auto port = Decimal::integer(text, Decimal::Sign::plus, 0, 65535);
    return port ? std::optional(quint16(*port)) : std::nullopt;
}

// Wraps the text in double quotes and escapes quotes, backslashes and control characters, so the
// result stays on one line: a tab between a and b gives "a\tb" with a visible backslash.
QString quoted(const QString& text)
{
    QString out = u"\""_s;
    // Goes by code point, not by UTF-16 unit, so a character outside the basic plane is copied
    // whole and not as two surrogates.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'"':
            out += u"\\\""_s;
            break;
        case U'\'':
            out += u"\\'"_s;
            break;
        case U'\\':
            out += u"\\\\"_s;
            break;
        case U'\0':
            out += u"\\0"_s;
            break;
        case U'\t':
            out += u"\\t"_s;
            break;
        case U'\n':
            out += u"\\n"_s;
            break;
        case U'\r':
            out += u"\\r"_s;
            break;
        default:
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                out += u"\\u{"_s + QString::number(uint(c), 16) + u'}';
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out + u'"';
}

// Two arguments b=2 and a=1 give [(key: "a", value: "1"), (key: "b", value: "2")], and an empty
// map gives [].
QString argumentsText(const QMap<QString, QString>& arguments)
{
    QStringList keys = arguments.keys();
    // QMap's own order goes by UTF-16 units, where U+1F600, stored as D83D DE00, comes before
    // U+FF5E. This sort replaces it with the order of compareCodePoints.
    std::sort(keys.begin(), keys.end(),
        [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    QStringList pairs;
    for (const QString& key : std::as_const(keys))
        pairs.append(
            u"(key: "_s + quoted(key) + u", value: "_s + quoted(arguments.value(key)) + u')');
    return u'[' + pairs.join(u", "_s) + u']';
}

QList<QPair<QString, QString>> readTokens(const QString& path)
{
    QStringList problems;
    return readTokens(path, problems);
}

// Turns the file's object of client names to tokens into pairs with the token first: an entry
// "desk": "abc" becomes ("abc", "desk"). Problems are appended to the caller's list, and what is
// already in it stays.
QList<QPair<QString, QString>> readTokens(const QString& path, QStringList& problems)
{
    const FileStore::Read read = FileStore::read(path);
    // A file that does not exist is no problem: there are simply no clients yet, and nothing is
    // reported.
    if (read.state == FileStore::Read::State::Missing)
        return {};
    // For a file that exists but cannot be used as a whole: one problem is noted and no pair is
    // returned.
    const auto unusable = [&](const QString& why) {
        problems.append(
            u"tokens.json est illisible : aucun client ne peut se connecter (%1)."_s.arg(why));
        return QList<QPair<QString, QString>> {};
    };
    if (!read.ok())
        return unusable(read.reason);
    int offset = 0;
    const std::optional<QJsonValue> document = JsonRead::parse(read.bytes, &offset);
    if (!document)
        return unusable(u"ce n'est pas du JSON à l'octet %1"_s.arg(offset));
    if (!document->isObject())
        return unusable(u"ce n'est pas un objet JSON"_s);
    const QJsonObject object = document->toObject();
    QList<QPair<QString, QString>> pairs;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One bad entry costs that client only.
        if (!it.value().isString())
            problems.append(
                u"tokens.json : « %1 » est ignoré, son jeton n'est pas un texte."_s.arg(it.key()));
        else if (it.value().toString().isEmpty())
            problems.append(
                u"tokens.json : « %1 » est ignoré, son jeton est vide."_s.arg(it.key()));
        else
            pairs.append({ it.value().toString(), it.key() });
    }
    return pairs;
}

// Does not return to its caller: it ends the process, at once on bad arguments or with the event
// loop's status.
void run(const QStringList& arguments)
{
    const std::optional<quint16> port
        = arguments.size() >= 2 ? parsePort(arguments[0]) : std::nullopt;
    if (!port) {
        line(u"usage: Tavio --mcp-dev <port> <dir>"_s);
        std::exit(64);
    }

    // QCoreApplication keeps references to argc and argv, which must stay valid as long as it
    // exists.
    static int argc = 1;
    static char name[] = "tavio";
    static char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);

    // A relative directory is taken from the current one, and an absolute one is kept as it is.
    const QString dir = QDir::current().absoluteFilePath(arguments[1]);
    QStringList problems;
    const auto tokens = std::make_shared<MCPTokens>(readTokens(dir + u"/tokens.json"_s, problems));
    for (const QString& problem : std::as_const(problems))
        line(problem);

    MCPAssembly::Parts parts;
    parts.perform = [](const QString& action, const QMap<QString, QString>& values,
                        TavioActionsUpstream::PerformDone done) {
        done(u"mode test, rien n'a été fait : "_s + action + u' ' + argumentsText(values));
    };
    if (const auto orbeline = address("TAVIO_MCP_DEV_ORBELINE")) {
        const QByteArray token = qgetenv("TAVIO_MCP_DEV_ORBELINE_TOKEN");
        parts.orbeline = [url = *orbeline, token](HTTPUpstream::EndpointDone done) {
            done(MCPEndpoint { url, { { HubPaths::tokenHeader, token } } });
        };
    }
    // The runner's client outlives the assembly, which is made after it.
    std::unique_ptr<RunnerClient> runner;
    if (const auto zulk = address("TAVIO_MCP_DEV_ZULK")) {
        // A variable that is set but empty is passed on as an empty key, distinct from an unset
        // one, which is passed as none.
        const std::optional<QString> key = qEnvironmentVariableIsSet("TAVIO_MCP_DEV_ZULK_KEY")
            ? std::optional(qEnvironmentVariable("TAVIO_MCP_DEV_ZULK_KEY"))
            : std::nullopt;
        runner = std::make_unique<RunnerClient>(*zulk, RunnerClient::defaultKeyPath());
        parts.zulk = MCPAssembly::Zulk { runner.get(),
            ZulkUpstream::developmentKey(key, runner->keyPath()) };
    }
    parts.open = [](const QUrl& link, VunAppsUpstream::OpenDone done) {
        line(u"open (not really): "_s + link.toString());
        done(true);
    };
    parts.rulesPath = dir + u"/mcp-rules.json"_s;
    parts.logPath = dir + u"/mcp-log.jsonl"_s;
    parts.confirm = confirm(qEnvironmentVariable("TAVIO_MCP_DEV_ASK"));
    // A refusal that a damaged rules file caused is said on the terminal too.
    parts.refusedByDamagedRules = [](const MCPLogEntry& entry) {
        // The error can be read without a test: the assembly sets it just before it calls this.
        line(u"refusé : "_s + entry.client + u' ' + entry.tool + u" — "_s + *entry.error);
    };
    SystemClock clock;
    MCPAssembly assembly(std::move(parts), clock);

    const std::unique_ptr<MCPHTTPServer> owned = assembly.server(*port, tokens);
    MCPHTTPServer& server = *owned;
    // Set before start, so that the first change of state is reported too. The line prints the
    // server's own port, which tells the one in use when 0 was asked for.
    server.setOnState([&server](std::optional<QString> failure) {
        if (failure)
            line(u"stopped: "_s + *failure);
        else
            line(u"listening on 127.0.0.1:%1/mcp"_s.arg(server.port().value_or(0)));
    });
    server.start();
    const int status = QCoreApplication::exec();
    std::exit(status);
}

} // namespace MCPDev
