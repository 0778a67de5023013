#include "Tavio/Connector/MCPCommands.h"

#include "Base/Failure.h"
#include "MCP/MCPRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace MCPCommands {

namespace {

bool isZsh(const QString& shell)
{
    return QFileInfo(shell).fileName() == u"zsh";
}

} // namespace

QString claude(const QString& url)
{
    return u"claude mcp add --transport http --scope user tavio "_s + url
        + u" --header 'Authorization: Bearer ${"_s + tokenVariable + u"}'"_s;
}

QString codex(const QString& url)
{
    return u"codex mcp add tavio --url "_s + url + u" --bearer-token-env-var "_s + tokenVariable;
}

std::optional<QString> codexEnvLine(const QString& client)
{
    if (!MCPRules::isValidClient(client))
        return std::nullopt;
    return u"export "_s + tokenVariable + u"=\"$(secret-tool lookup service tavio account mcp."_s
        + client + u" 2>/dev/null)\""_s;
}

QString loginShell()
{
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_shell ? QFile::decodeName(account->pw_shell) : QString();
}

QString rcFile(const QString& shell)
{
    return QDir::homePath() + (isZsh(shell) ? u"/.zshrc"_s : u"/.bashrc"_s);
}

QString rcName(const QString& shell)
{
    return isZsh(shell) ? u"~/.zshrc"_s : u"~/.bashrc"_s;
}

bool hasCodexEnv(const QString& path)
{
    QFile file(path);
    // The name is ASCII: looked for in the bytes, whatever their encoding.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(tokenVariable.toLatin1());
}

bool appendCodexEnv(const QString& line, const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        file.close();
    }
    if (bytes.contains(tokenVariable.toLatin1()))
        return false;

    // The last line is ended first, from its bytes: a comment glued to it would change it.
    QByteArray block;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        block += '\n';
    block += "# Tavio, connecteur MCP pour Claude Code et Codex\n" + line.toUtf8() + '\n';

    const bool exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    const QIODevice::OpenMode mode
        = exists ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
    if (!file.open(mode) || file.write(block) != block.size() || !file.flush())
        throw MessageFailure(file.errorString());
    file.close();
    return true;
}

std::optional<MCPLogEntry> lastCall(
    const QList<MCPLogEntry>& log, const std::optional<QString>& client, const QString& tool)
{
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (it->tool == tool && (!client || it->client == *client))
            return *it;
    }
    return std::nullopt;
}

} // namespace MCPCommands
