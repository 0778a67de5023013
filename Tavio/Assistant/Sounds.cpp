#include "Tavio/Assistant/Sounds.h"

#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/TavioHome.h"
#include "Platform/SoundPlayer.h"

#include <QCollator>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A sound's name: its file name without the last extension ("Glass" for "Glass.aiff").
QString soundName(const QString& fileName)
{
    return QFileInfo(fileName).completeBaseName();
}

// A folder's files in the order a file manager shows them: numbers compared by value, case
// aside; a folder that cannot be listed is empty.
QStringList sortedFiles(const QString& folder)
{
    // Sorted by raw name first, so that names equal to the collator keep one order.
    QStringList names
        = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
        [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

} // namespace

Sounds::Sounds(SoundPlayer& player, Defaults& defaults)
    : m_player(player)
    , m_defaults(defaults)
{
}

QStringList Sounds::folders()
{
    const QString home = QDir::homePath();
    return { TavioHome::file(u"Sounds"_s), home + u"/.local/share/sounds"_s,
        u"/usr/local/share/sounds"_s, u"/usr/share/sounds/freedesktop/stereo"_s,
        home + u"/.config/zulk/sounds"_s };
}

bool Sounds::isSound(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.completeBaseName().isEmpty() || info.suffix().isEmpty())
        return false;
    const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(info.fileName());
    for (const QMimeType& type : types) {
        if (type.name().startsWith(u"audio/"))
            return true;
        const QStringList ancestors = type.allAncestors();
        for (const QString& ancestor : ancestors) {
            if (ancestor.startsWith(u"audio/"))
                return true;
        }
    }
    return false;
}

QString Sounds::chosen(Level level) const
{
    switch (level) {
    case Level::muted:
        return {};
    case Level::dot:
        return m_defaults.string(dotKey).value_or(QString());
    case Level::glance:
        return m_defaults.string(glanceKey).value_or(QString());
    case Level::interrupt:
        return m_defaults.string(interruptKey).value_or(interruptDefault);
    }
    return {};
}

std::optional<QString> Sounds::find(const QString& name) const
{
    const QStringList searched = folders();
    for (const QString& folder : searched) {
        const QStringList files = sortedFiles(folder);
        for (const QString& file : files) {
            if (soundName(file) == name && isSound(file))
                return folder + u'/' + file;
        }
    }
    return std::nullopt;
}

void Sounds::play(const QString& name)
{
    if (name.isEmpty())
        return;
    QString file = m_files.value(name);
    if (file.isEmpty()) {
        const std::optional<QString> found = find(name);
        if (!found || !m_player.loads(*found))
            return;
        file = *found;
        m_files.insert(name, file);
    }
    // A file removed since it was found is looked for again at the next play.
    if (!m_player.play(file))
        m_files.remove(name);
}

QStringList Sounds::available() const
{
    QStringList names;
    QSet<QString> seen;
    const QStringList searched = folders();
    for (const QString& folder : searched) {
        const QStringList files = sortedFiles(folder);
        for (const QString& file : files) {
            if (!isSound(file))
                continue;
            const QString name = soundName(file);
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

QString Sounds::importSound(const QString& path)
{
    const QFileInfo source(path);
    const QString fileName = source.fileName();
    // A file that would never be found by its name is refused too, not copied for nothing.
    if (!source.isFile() || !isSound(fileName) || !m_player.loads(path))
        throw MessageFailure(u"« %1 » n’est pas un son que Tavio sait lire."_s.arg(fileName));

    const QString folder = folders().constFirst();
    const QString destination = folder + u'/' + fileName;
    // Importing one of the folder's own files keeps it as it is.
    if (QFileInfo(destination).canonicalFilePath() != source.canonicalFilePath()) {
        const FileStore::Read read = FileStore::read(path);
        if (!read.ok()) {
            throw MessageFailure(u"Impossible de lire « %1 » : %2."_s.arg(fileName, read.reason));
        }
        FileStore::makeDir(folder);
        // Atomic: a failed copy leaves the earlier sound of that file name in place.
        FileStore::writeAtomic(destination, read.bytes);
    }
    const QString name = soundName(fileName);
    m_files.remove(name);
    return name;
}

std::optional<QString> Sounds::pickAndImport(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, pickMessage, QString(), pickFilter);
    if (path.isEmpty())
        return std::nullopt;
    try {
        return importSound(path);
    } catch (const Failure&) {
        return std::nullopt;
    }
}
