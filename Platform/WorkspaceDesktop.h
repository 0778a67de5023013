#pragma once

#include "Platform/Workspace.h"

#include <QList>
#include <QStringList>

#include <optional>

// The main group of a freedesktop desktop entry, as far as starting it goes.
struct DesktopEntry {
    QString path;
    QString name;
    QString exec;
    QString icon;

    // Reads the "[Desktop Entry]" group, with the value escapes (\s, \n, \t, \r, \\) decoded.
    static std::optional<DesktopEntry> read(const QString& path);
    // The Exec line as a program and its arguments for these URLs, after the desktop entry
    // rules: quoting, %f %F %u %U %i %c %k %%, deprecated codes dropped. Nothing when the
    // line is empty or its quotes do not close. The result is never given to a shell.
    std::optional<QStringList> command(const QList<QUrl>& urls) const;
};

// The freedesktop workspace: QDesktopServices (xdg-open) for the default handler, desktop
// entries started directly for a named application.
class WorkspaceDesktop final : public Workspace {
public:
    bool open(const QUrl& url) override;
    bool open(const QUrl& url, const QString& desktopEntry) override;
    // Looks in the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    std::optional<QString> application(const QString& name) const override;
};
