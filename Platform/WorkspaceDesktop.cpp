#include "Platform/WorkspaceDesktop.h"

#include "Platform/ActiveWindowX11.h"
#include "Platform/XcbDisplay.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWorkspace, "fr.vun.tavio.workspace")

namespace {

// Our own desktop id, whatever class our windows carry.
const QString ownID = u"fr.vun.tavio"_s;

QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        // Other escapes (\" \$ in Exec) belong to the Exec quoting: keep them for it.
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

struct Token {
    QString text;
    bool quoted = false;
};

// Splits an Exec value into arguments; nothing when a quote does not close.
std::optional<QList<Token>> split(const QString& exec)
{
    QList<Token> tokens;
    Token current;
    bool inToken = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size()
                && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current.text += exec[++i];
            } else {
                current.text += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inToken)
                tokens.append(current);
            current = {};
            inToken = false;
        } else if (c == u'"') {
            inQuotes = true;
            inToken = true;
            current.quoted = true;
        } else {
            current.text += c;
            inToken = true;
        }
    }
    if (inQuotes)
        return {};
    if (inToken)
        tokens.append(current);
    return tokens;
}

// What one mimeapps.list says of one MIME type, each a list of desktop ids.
struct Associations {
    QStringList defaults;
    QStringList added;
    QStringList removed;
};

Associations associations(const QString& path, const QString& mime)
{
    Associations found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    QTextStream in(&file);
    QStringList* group = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            group = line == u"[Default Applications]" ? &found.defaults
                : line == u"[Added Associations]"     ? &found.added
                : line == u"[Removed Associations]"   ? &found.removed
                                                      : nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!group || equals <= 0 || line.left(equals).trimmed() != mime)
            continue;
        // Listed as desktop file ids ("org.x.App.desktop"); kept here as entryPath takes them.
        for (QString id : line.mid(equals + 1).split(u';', Qt::SkipEmptyParts)) {
            id = id.trimmed();
            if (id.endsWith(u".desktop"_s))
                id.chop(int(qstrlen(".desktop")));
            if (!id.isEmpty())
                group->append(id);
        }
    }
    return found;
}

// The mimeapps.list files, most important first: the user's, the system's, then those of the
// applications folders; in each folder the current desktops' own lists before the common one.
QStringList mimeappsLists()
{
    QStringList desktops;
    for (const QString& name :
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(name.toLower());
    QStringList lists;
    const auto addFolder = [&](const QString& folder) {
        for (const QString& desktop : std::as_const(desktops))
            lists.append(folder + u'/' + desktop + u"-mimeapps.list"_s);
        lists.append(folder + u"/mimeapps.list"_s);
    };
    for (const QString& folder :
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        addFolder(folder);
    for (const QString& folder :
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        addFolder(folder);
    return lists;
}

// Every installed entry once, by desktop id: folders in order, the first folder holding an id
// wins; within a folder, by id.
QList<QPair<QString, DesktopEntry>> installedEntries()
{
    QList<QPair<QString, DesktopEntry>> entries;
    QSet<QString> seen;
    for (const QString& folder :
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir base(folder);
        QDirIterator it(folder, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        QMap<QString, QString> paths; // by id
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = base.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            paths.insert(id.replace(u'/', u'-'), path);
        }
        for (auto at = paths.cbegin(); at != paths.cend(); ++at) {
            if (seen.contains(at.key()))
                continue;
            if (const auto entry = DesktopEntry::read(at.value())) {
                seen.insert(at.key());
                entries.append({ at.key(), *entry });
            }
        }
    }
    return entries;
}

// The installed, visible applications of one MIME type, by the freedesktop association rules:
// the default applications, then the added associations, each list read most important first,
// then the entries whose MimeType names the type. An association removed in a list no longer
// counts in the lists after it; an entry that claims the type counts unless a list removed it.
QStringList associatedIDs(const QString& mime)
{
    const QList<QPair<QString, DesktopEntry>> installed = installedEntries();
    const auto usable = [&](const QString& id) {
        for (const auto& [known, entry] : installed)
            if (known == id)
                return !entry.hidden;
        return false;
    };
    QSet<QString> removed;
    QStringList candidates;
    QStringList added;
    for (const QString& list : mimeappsLists()) {
        const Associations said = associations(list, mime);
        for (const QString& id : said.defaults)
            if (!removed.contains(id))
                candidates.append(id);
        for (const QString& id : said.added)
            if (!removed.contains(id))
                added.append(id);
        for (const QString& id : said.removed)
            removed.insert(id);
    }
    candidates += added;
    for (const auto& [id, entry] : installed)
        if (entry.mimeTypes.contains(mime) && !removed.contains(id))
            candidates.append(id);
    QStringList result;
    for (const QString& id : std::as_const(candidates))
        if (!result.contains(id) && usable(id))
            result.append(id);
    return result;
}

QString asFile(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    DesktopEntry entry;
    entry.path = path;
    bool inMain = false;
    bool seenMain = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (inMain)
                break;
            inMain = line == u"[Desktop Entry]";
            seenMain = seenMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == u"Name")
            entry.name = value;
        else if (key.startsWith(u"Name[") && key.endsWith(u']'))
            entry.localizedNames.insert(key.mid(5, key.size() - 6), value);
        else if (key == u"Exec")
            entry.exec = value;
        else if (key == u"Icon")
            entry.icon = value;
        else if (key == u"StartupWMClass")
            entry.startupWMClass = value;
        else if (key == u"MimeType")
            entry.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
        else if (key == u"Hidden")
            entry.hidden = value == u"true";
        else if (key == u"NoDisplay")
            entry.noDisplay = value == u"true";
        else if (key.startsWith(u"X-"))
            entry.extensions.insert(key, value);
    }
    if (!seenMain)
        return {};
    return entry;
}

QString DesktopEntry::localizedName(const QLocale& locale) const
{
    // QLocale names "fr_FR" (or "C"); the entry's keys follow LC_MESSAGES, without its encoding.
    const QString full = locale.name();
    const QString language = full.section(u'_', 0, 0);
    for (const QString& key : { full, language })
        if (const auto found = localizedNames.constFind(key); found != localizedNames.cend())
            return *found;
    return name;
}

std::optional<QStringList> DesktopEntry::command(const QList<QUrl>& urls) const
{
    const auto tokens = split(exec);
    if (!tokens)
        return {};
    QStringList files;
    QStringList links;
    for (const QUrl& url : urls) {
        files.append(asFile(url));
        links.append(url.toString(QUrl::FullyEncoded));
    }

    QStringList args;
    for (const Token& token : *tokens) {
        // The list codes and %i stand for whole arguments only when they stand alone.
        if (!token.quoted && (token.text == u"%F" || token.text == u"%U")) {
            args.append(token.text == u"%F" ? files : links);
            continue;
        }
        if (!token.quoted && token.text == u"%i") {
            if (!icon.isEmpty())
                args.append({ u"--icon"_s, icon });
            continue;
        }
        QString out;
        bool onlyCodes = true;
        for (qsizetype i = 0; i < token.text.size(); ++i) {
            const QChar c = token.text[i];
            if (c != u'%' || i + 1 == token.text.size()) {
                out += c;
                onlyCodes = false;
                continue;
            }
            switch (token.text[++i].unicode()) {
            case '%':
                out += u'%';
                onlyCodes = false;
                break;
            case 'f':
            case 'F':
                if (!files.isEmpty())
                    out += files.first();
                break;
            case 'u':
            case 'U':
                if (!links.isEmpty())
                    out += links.first();
                break;
            case 'c':
                out += name;
                break;
            case 'k':
                out += path;
                break;
            case 'i':
                out += icon;
                break;
            // Deprecated (%d %D %n %N %v %m) and unknown codes expand to nothing.
            default:
                break;
            }
        }
        // A code with nothing to stand for leaves no empty argument behind.
        if (out.isEmpty() && onlyCodes && !token.quoted)
            continue;
        args.append(out);
    }
    if (args.isEmpty() || args.first().isEmpty())
        return {};
    return args;
}

WorkspaceDesktop::WorkspaceDesktop(XcbDisplay& display, const QDBusConnection& logindBus)
    : m_display(display)
    , m_activeWindow(std::make_unique<ActiveWindowX11>(display))
{
    m_activeWindow->watch([this] { Q_EMIT frontApplicationChanged(); });

    // Signals are matched by interface and member, so that nothing needs the service to be
    // there first. On the system bus only logind can own its name: its signal counts only from
    // it. On a session bus any client may take any name, so a name would prove nothing.
    // (QtDBus connects by slot signature only.)
    const bool systemBus = logindBus.name() == QDBusConnection::systemBus().name();
    QDBusConnection(logindBus).connect(systemBus ? u"org.freedesktop.login1"_s : QString(),
        u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s,
        this, SLOT(onPrepareForSleep(bool)));
    QDBusConnection session = QDBusConnection::sessionBus();
    session.connect(QString(), u"/org/freedesktop/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s,
        u"ActiveChanged"_s, this, SLOT(onScreenSaverActiveChanged(bool)));
    session.connect(QString(), u"/org/gnome/ScreenSaver"_s, u"org.gnome.ScreenSaver"_s,
        u"ActiveChanged"_s, this, SLOT(onScreenSaverActiveChanged(bool)));
}

void WorkspaceDesktop::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        Q_EMIT woke();
}

void WorkspaceDesktop::onScreenSaverActiveChanged(bool active)
{
    const bool wasActive = std::exchange(m_screenSaverActive, active);
    if (wasActive && !active)
        Q_EMIT unlocked();
}

WorkspaceDesktop::~WorkspaceDesktop() = default;

bool WorkspaceDesktop::open(const QUrl& url)
{
    // xdg-open's exit tells when it found nothing to open the address with, which the desktop
    // services would leave unsaid: it is heard later, never waited for on this thread.
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (!opener.isEmpty() && (url.scheme() == u"https" || url.scheme() == u"http")) {
        // Not parented: the browser it may become outlives the application.
        auto* process = new QProcess;
        process->setProgram(opener);
        process->setArguments({ url.toString(QUrl::FullyEncoded) });
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The page's one-time state stays out of the log.
        const QString shown
            = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
        QPointer<WorkspaceDesktop> self(this);
        // The process goes, and the owner hears that nothing opened the address.
        const auto failed = [self, process, url] {
            process->deleteLater();
            if (self)
                Q_EMIT self->openFailed(url);
        };
        connect(process, &QProcess::finished, process,
            [process, shown, failed](int code, QProcess::ExitStatus status) {
                if (code == 0 && status == QProcess::NormalExit) {
                    process->deleteLater();
                    return;
                }
                qCWarning(lcWorkspace, "Tavio: rien n'a pu ouvrir %s (xdg-open : %d)",
                    qPrintable(shown), code);
                failed();
            });
        connect(process, &QProcess::errorOccurred, process,
            [shown, failed](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                qCWarning(
                    lcWorkspace, "Tavio: xdg-open n'a pas pu démarrer pour %s", qPrintable(shown));
                failed();
            });
        process->start();
        return true;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    qCWarning(lcWorkspace, "Tavio: rien n'a pu ouvrir %s", qPrintable(url.toDisplayString()));
    return false;
}

bool WorkspaceDesktop::open(const QUrl& url, const QString& desktopEntry)
{
    const auto entry = DesktopEntry::read(desktopEntry);
    // No address: the application alone, without an empty argument.
    const QList<QUrl> urls = url.isEmpty() ? QList<QUrl>() : QList<QUrl> { url };
    const auto command = entry ? entry->command(urls) : std::nullopt;
    if (!command) {
        qCWarning(lcWorkspace, "Tavio: entrée de bureau inutilisable %s", qPrintable(desktopEntry));
        return false;
    }
    if (!QProcess::startDetached(command->first(), command->mid(1))) {
        qCWarning(lcWorkspace, "Tavio: impossible de lancer %s", qPrintable(command->first()));
        return false;
    }
    return true;
}

std::optional<QString> WorkspaceDesktop::application(const QString& name) const
{
    // Names come from files and the hub: never let one climb out of the folders.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QChar(0)))
        return std::nullopt;
    if (const auto path = entryPath(name); path && DesktopEntry::read(*path))
        return path;
    const QStringList folders
        = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QString wanted = name.toCaseFolded();
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList entries
            = dir.entryList({ u"*.desktop"_s }, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& entry : entries) {
            const auto read = DesktopEntry::read(dir.filePath(entry));
            if (read && read->name.toCaseFolded() == wanted)
                return read->path;
        }
    }
    return std::nullopt;
}

std::optional<QString> WorkspaceDesktop::handler(const QString& scheme) const
{
    static const QRegularExpression valid(u"^[A-Za-z][A-Za-z0-9+.-]*$"_s);
    if (!valid.match(scheme).hasMatch())
        return std::nullopt;
    const QStringList ids = associatedIDs(u"x-scheme-handler/"_s + scheme.toLower());
    if (ids.isEmpty())
        return std::nullopt;
    return entryPath(ids.first());
}

std::optional<FrontApplication> WorkspaceDesktop::frontApplication()
{
    const std::optional<WindowClass> window = m_activeWindow->windowClass();
    if (!window)
        return std::nullopt;
    FrontApplication front;
    front.pid = window->pid;
    front.id = window->pid != 0 && window->pid == QCoreApplication::applicationPid()
        ? ownID
        : desktopID(*window).value_or(QString());
    if (const auto path = entryPath(front.id))
        if (const auto entry = DesktopEntry::read(*path))
            front.name = entry->localizedName();
    return front;
}

bool WorkspaceDesktop::canReadTitles()
{
    return !XcbDisplay::waylandSession() && m_display.ensure();
}

bool WorkspaceDesktop::hasApplication(const QString& desktopID)
{
    return entryPath(desktopID).has_value();
}

QStringList WorkspaceDesktop::applicationsFor(const QString& mimeType)
{
    QStringList types { mimeType };
    const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType);
    if (known.isValid())
        types += known.allAncestors();
    // The type's own applications first, then those of the types it derives from (text/plain
    // for text/markdown).
    QStringList result;
    for (const QString& type : std::as_const(types))
        for (const QString& id : associatedIDs(type))
            if (!result.contains(id))
                result.append(id);
    return result;
}

std::optional<QString> WorkspaceDesktop::entryPath(const QString& desktopID)
{
    if (desktopID.isEmpty() || desktopID.contains(u'/') || desktopID.startsWith(u'.')
        || desktopID.contains(QChar(0)))
        return std::nullopt;
    // An entry in a subfolder has the folder names joined by "-" in its id: each "-" may stand
    // for a "/" (ids hold few of them; past eight only the id itself is looked for).
    QList<qsizetype> dashes;
    for (qsizetype i = 0; i < desktopID.size(); ++i)
        if (desktopID[i] == u'-')
            dashes.append(i);
    const int variants = dashes.size() <= 8 ? 1 << dashes.size() : 1;
    for (int mask = 0; mask < variants; ++mask) {
        QString relative = desktopID;
        for (qsizetype bit = 0; bit < dashes.size(); ++bit)
            if (mask & (1 << bit))
                relative[dashes[bit]] = u'/';
        const QString path = QStandardPaths::locate(
            QStandardPaths::ApplicationsLocation, relative + u".desktop"_s);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> WorkspaceDesktop::desktopID(const WindowClass& window)
{
    for (const QString& name : { window.gtkApplicationID, window.className, window.instance })
        if (!name.isEmpty() && entryPath(name))
            return name;
    // Entries that name their windows' class, the desktop id following the entry's place
    // under the applications folder ("kde/x.desktop" is "kde-x").
    for (const QString& folder :
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir base(folder);
        QDirIterator it(folder, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const auto entry = DesktopEntry::read(path);
            const QString wmClass = entry ? entry->startupWMClass : QString();
            if (wmClass.isEmpty() || (wmClass != window.className && wmClass != window.instance))
                continue;
            QString id = base.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            // The first folder holding an id is the one that counts.
            if (entryPath(id) == path)
                return id;
        }
    }
    return std::nullopt;
}

bool WorkspaceDesktop::reveal(const QUrl& file)
{
    static const QString fileManager = u"org.freedesktop.FileManager1"_s;
    if (!file.isLocalFile())
        return false;
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnectionInterface* bus = session.isConnected() ? session.interface() : nullptr;
    if (!bus)
        return false;
    bool present = bus->isServiceRegistered(fileManager);
    if (!present) {
        const QDBusReply<QStringList> startable = bus->call(u"ListActivatableNames"_s);
        present = startable.isValid() && startable.value().contains(fileManager);
    }
    if (!present)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManager, u"/org/freedesktop/FileManager1"_s, fileManager, u"ShowItems"_s);
    call << QStringList { file.toString(QUrl::FullyEncoded) } << QString();
    return session.send(call);
}
