#include "Platform/LoginItem.h"

#include "Base/FileStore.h"
#include "Platform/WorkspaceDesktop.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace LoginItem {

QString path()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The freedesktop rule: a relative value is invalid and ignored.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + u"/.config"_s;
    return config + u"/autostart/fr.vun.tavio.desktop"_s;
}

bool isEnabled(const QString& program)
{
    const auto entry = DesktopEntry::read(path());
    return entry && !entry->hidden && entry->command({}) == QStringList { program };
}

QString execValue(const QString& program)
{
    // Characters that the Exec rules reserve: an argument holding one is quoted whole.
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    bool quote = false;
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    QString value;
    if (quote) {
        value += u'"';
        for (const QChar c : program) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                value += u'\\';
            value += c;
        }
        value += u'"';
    } else {
        value = program;
    }
    // Field codes, then the string escapes that are read before the quoting.
    value.replace(u'%', u"%%"_s);
    value.replace(u'\\', u"\\\\"_s);
    return value;
}

bool enable(const QString& program, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!QDir::isAbsolutePath(program))
        return fail(u"le chemin du programme n’est pas absolu"_s);
    for (const QChar c : program)
        if (c.category() == QChar::Other_Control)
            return fail(u"le chemin du programme contient un caractère de contrôle"_s);
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Tavio\n"
                             "Exec="
        + execValue(program).toUtf8()
        + "\n"
          "Icon=fr.vun.tavio\n"
          "Terminal=false\n"
          "NoDisplay=true\n"
          "X-GNOME-Autostart-enabled=true\n";
    try {
        FileStore::writeAtomic(path(), entry, FileStore::publicFile);
    } catch (const Failure& failure) {
        return fail(failure.description());
    }
    return true;
}

void disable()
{
    QFile::remove(path());
}

} // namespace LoginItem
