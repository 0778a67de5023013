#pragma once

#include "MCP/MCPLog.h"

#include <QList>
#include <QString>

#include <optional>

// The commands that register the connector in the coding agents, and the shell line that hands
// them a client's token from the keyring. No text here ever holds a token: both agents read it
// from one variable, filled by that line in each new terminal.
namespace MCPCommands {

inline const QString tokenVariable = QStringLiteral("TAVIO_MCP_TOKEN");

// Claude Code's registration, the header single-quoted so that the shell leaves
// ${TAVIO_MCP_TOKEN} for Claude Code to expand when it connects.
QString claude(const QString& url);
// Codex's registration; it reads the bearer token from the variable itself.
QString codex(const QString& url);
// The line that exports the client's token from the keyring, empty and silent without the
// item; nothing for a name outside the client-name rule, which could not stand in a shell line.
std::optional<QString> codexEnvLine(const QString& client);

// The account's login shell from the password database; empty when unknown.
QString loginShell();
// The rc file that shell reads in each new terminal: ~/.zshrc for zsh, else ~/.bashrc, under
// the home folder of the moment.
QString rcFile(const QString& shell = loginShell());
// The same as the texts name it: "~/.zshrc" or "~/.bashrc".
QString rcName(const QString& shell = loginShell());

// Whether the file mentions the variable anywhere, a comment included; an unreadable file
// mentions nothing.
bool hasCodexEnv(const QString& path);
// Appends a comment line and the line at the end of the file, on a fresh line, creating the
// file when it is missing; false, with the file untouched, when it already mentions the
// variable. Throws MessageFailure with the file system's reason.
bool appendCodexEnv(const QString& line, const QString& path);

// The newest entry of the tool, of that client when one is given.
std::optional<MCPLogEntry> lastCall(
    const QList<MCPLogEntry>& log, const std::optional<QString>& client, const QString& tool);

} // namespace MCPCommands
