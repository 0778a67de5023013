#include "Tavio/Launch/Notes.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/TavioHome.h"
#include "Launch/MarkdownNote.h"
#include "Platform/Workspace.h"
#include "Platform/WorkspaceDesktop.h"
#include "VunKit/VunApp.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString sandbox = u"Bac à sable"_s;

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// The absolute, cleaned path in NFC.
QString standardised(const QString& path)
{
    return nfc(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QUrl odrinOpen(const QString& vault, const QString& file)
{
    // Every reserved character encoded, "+" and "&" included, so names come back whole.
    QUrl url;
    url.setScheme(u"odrin"_s);
    url.setHost(u"open"_s);
    url.setQuery(QString::fromLatin1("vault=" + QUrl::toPercentEncoding(vault)
                     + "&file=" + QUrl::toPercentEncoding(file, "/")),
        QUrl::StrictMode);
    return url;
}

} // namespace

Notes::Notes(Workspace& workspace, Defaults& defaults, Clock& clock)
    : m_workspace(workspace)
    , m_defaults(defaults)
    , m_clock(clock)
{
}

QString Notes::odrinID()
{
    return bundleID(VunApp::odrin);
}

QStringList Notes::odrinVaults() const
{
    const Defaults odrin(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/Odrin/defaults.json"_s);
    QStringList vaults;
    for (const QVariant& value : odrin.list(u"vaultPaths"_s).value_or(QVariantList()))
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            vaults.append(value.toString());
    return vaults;
}

std::optional<QString> Notes::folder() const
{
    const QString setting = m_defaults.string(u"notes.folder"_s).value_or(QString());
    if (!setting.isEmpty()) {
        if (setting == u"~" || setting.startsWith(u"~/"))
            return standardised(QDir::homePath() + setting.mid(1));
        if (QDir::isRelativePath(setting))
            return std::nullopt;
        return standardised(setting);
    }
    const QStringList vaults = odrinVaults();
    if (!vaults.isEmpty())
        return standardised(vaults.first() + u"/Tavio"_s);
    return standardised(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/Notes"_s);
}

QString Notes::effectiveApp() const
{
    const QString setting = m_defaults.string(u"notes.app"_s).value_or(QString());
    if (!setting.isEmpty())
        return setting;
    return m_workspace.hasApplication(odrinID()) ? odrinID() : u"default"_s;
}

QString Notes::write(const QString& folder, const QString& title, const QString& body)
{
    FileStore::makeDir(folder);
    const QString name = nfc(MarkdownNote::fileName(title, m_clock.now()));
    const QString path = MarkdownNote::freeURL(folder, name);
    FileStore::writeAtomic(path, MarkdownNote::content(title, body).toUtf8());
    return path;
}

QString Notes::create(const QString& title, const QString& body)
{
    const std::optional<QString> target = folder();
    if (!target)
        throw MessageFailure(
            u"Le dossier des notes « %1 » n'est pas un chemin complet : indique un chemin qui "
            u"commence par / ou par ~."_s.arg(
                m_defaults.string(u"notes.folder"_s).value_or(QString())));
    const QString path = write(*target, title, body);
    open(path);
    return path;
}

std::optional<QString> Notes::createInOdrin(const QString& title, const QString& body)
{
    if (!m_workspace.hasApplication(odrinID()))
        return std::nullopt;
    const QString path
        = write(standardised(TavioHome::documents() + u"/Odrin/"_s + sandbox), title, body);
    m_workspace.open(odrinOpen(sandbox, QFileInfo(path).fileName()));
    return path;
}

std::optional<QUrl> Notes::odrinLink(const QString& path) const
{
    const QString file = standardised(path);
    for (const QString& vault : odrinVaults()) {
        const QString root = standardised(vault);
        if (file.startsWith(root + u'/') && file.size() > root.size() + 1)
            return odrinOpen(root, file.mid(root.size() + 1));
    }
    return std::nullopt;
}

void Notes::open(const QString& path)
{
    const QString app = effectiveApp();
    const QUrl file = QUrl::fromLocalFile(path);
    if (app == odrinID()) {
        if (const std::optional<QUrl> link = odrinLink(path)) {
            m_workspace.open(*link);
            return;
        }
    }
    if (app != u"default" && app != odrinID())
        if (const std::optional<QString> entry = m_workspace.application(app))
            if (m_workspace.open(file, *entry))
                return;
    m_workspace.open(file);
}

QList<QPair<QString, QString>> Notes::markdownApps() const
{
    const bool knowsMarkdown = QMimeDatabase().mimeTypeForName(u"text/markdown"_s).isValid();
    QStringList ids
        = m_workspace.applicationsFor(knowsMarkdown ? u"text/markdown"_s : u"text/plain"_s);
    if (m_workspace.hasApplication(odrinID()) && !ids.contains(odrinID()))
        ids.prepend(odrinID());
    QList<QPair<QString, QString>> apps;
    QStringList listed;
    for (const QString& id : std::as_const(ids)) {
        if (id.isEmpty() || id == bundleID(VunApp::tavio) || listed.contains(id))
            continue;
        listed.append(id);
        const std::optional<QString> path = m_workspace.application(id);
        const std::optional<DesktopEntry> entry = path ? DesktopEntry::read(*path) : std::nullopt;
        apps.append({ id, entry && !entry->name.isEmpty() ? entry->name : id });
    }
    return apps;
}
