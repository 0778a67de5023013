#include "Tools/ModelsCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cmath>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Links followed: a link to an unplugged disk is no folder.
bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

qint64 allocated(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return qint64(info.st_blocks) * 512;
}

// Every item below a folder, hidden ones too, without following links; the models folder
// itself is passed over where the place holds it.
qint64 sumBelow(const QString& dir, const QString& skipResolved, const ModelsProbe& probe)
{
    qint64 total = 0;
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.filePath();
        if (entry.isDir() && !entry.isSymLink()) {
            if (QDir::cleanPath(entry.canonicalFilePath()) == skipResolved)
                continue;
            total += probe.size(path);
            total += sumBelow(path, skipResolved, probe);
        } else {
            total += probe.size(path);
        }
    }
    return total;
}

} // namespace

ModelsProbe ModelsProbe::system()
{
    ModelsProbe probe;
    probe.volume = [](const QString& path) -> std::optional<Volume> {
        const QStorageInfo storage(path);
        if (!storage.isValid())
            return std::nullopt;
        Volume volume;
        const qint64 available = storage.bytesAvailable();
        if (available >= 0)
            volume.freeBytes = available;
        volume.fileSystemType = storage.fileSystemType();
        return volume;
    };
    probe.size = allocated;
    return probe;
}

QStringList usualModelPlaces()
{
    return { u".ollama/models"_s, u".cache/huggingface"_s, u".lmstudio/models"_s,
        u".cache/lm-studio"_s, u".cache/mlx"_s };
}

QStringList modelLocationSettings()
{
    return { u"OLLAMA_MODELS"_s, u"HF_HOME"_s };
}

QString abbreviatedHome(const QString& path, const QString& home)
{
    if (home.isEmpty() || home == u"/")
        return path;
    if (path == home)
        return u"~"_s;
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

ModelsReport checkModels(const ToolsEnv& env, const QString& home, const ModelsProbe& probe)
{
    // "$HOME" and "~" in the file are the home the check is given: the folder it reports is then
    // shortened from the same home.
    const auto values = env.values(home);
    auto last = [&](const QString& name) {
        std::optional<QString> found;
        for (const auto& [key, value] : values) {
            if (key == name)
                found = value;
        }
        return found;
    };

    ModelsReport report;
    report.folder = last(ToolsEnv::modelsKey).value_or(QDir(home).filePath(u"Models"_s));
    report.folderExists = exists(report.folder);

    QString reached = QDir::cleanPath(QFileInfo(report.folder).absoluteFilePath());
    while (!exists(reached) && reached != u"/") {
        const qsizetype slash = reached.lastIndexOf(u'/');
        reached = slash <= 0 ? u"/"_s : reached.left(slash);
    }
    if (const auto volume = probe.volume(reached)) {
        report.freeBytes = volume->freeBytes;
        const QByteArray type = volume->fileSystemType.toLower();
        report.fat = type == "vfat" || type == "msdos";
    }

    for (const QString& name : modelLocationSettings()) {
        const auto value = last(name);
        if (value && !isInside(*value, report.folder))
            report.settingsOutside.append(name);
    }

    const QString folderResolved = resolvedPath(report.folder);
    for (const QString& entry : usualModelPlaces()) {
        const QString place = QDir(home).filePath(entry);
        const QString placeResolved = resolvedPath(place);
        if (!QFileInfo::exists(placeResolved))
            continue;
        if (isInside(place, report.folder))
            continue;
        const qint64 bytes = sumBelow(placeResolved, folderResolved, probe);
        if (bytes > 499'999'999)
            report.strays.append({ place, bytes });
    }
    return report;
}

QString gigabytes(qint64 bytes)
{
    const double x = double(bytes) / 1e9;
    if (x >= 10)
        return QString::number(qint64(std::round(x))) + u" Go"_s;
    return QString::asprintf("%.1f Go", x).replace(u'.', u',');
}

std::optional<QString> parseVersion(const QString& text)
{
    static const QRegularExpression version(u"[0-9]+\\.[0-9]+(\\.[0-9]+)?"_s);
    const QRegularExpressionMatch match = version.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

QStringList ModelsReport::problems(const QString& home) const
{
    const QString f = abbreviatedHome(folder, home);
    QStringList lines;
    if (!folderExists)
        lines.append(u"Le dossier des modèles "_s + f + u" est introuvable (disque débranché ?)"_s);
    if (fat)
        lines.append(u"Le disque de "_s + f
            + u" est en FAT32 : un modèle de plus de 4 Go n\u2019y tient pas"_s);
    if (freeBytes && *freeBytes < lowFree)
        lines.append(u"Plus que "_s + gigabytes(*freeBytes) + u" libres pour les modèles"_s);
    for (const QString& name : settingsOutside)
        lines.append(name + u" envoie des modèles hors de "_s + f);
    for (const Stray& stray : strays)
        lines.append(gigabytes(stray.bytes) + u" de modèles dans "_s
            + abbreviatedHome(stray.path, home) + u", hors de "_s + f);
    return lines;
}

const QList<DevTool>& DevTool::all()
{
    static const QList<DevTool> tools {
        { u"Ollama"_s, u"ollama"_s, u"brew install ollama"_s, u"brew upgrade ollama"_s,
            u"Fait tourner les modèles sur cet ordinateur"_s },
        { u"OpenCode"_s, u"opencode"_s, u"brew install opencode"_s, u"brew upgrade opencode"_s,
            u"Les petits bugs d\u2019Ruddo avec un modèle local"_s },
    };
    return tools;
}

QStringList ruddoPath()
{
    // Homebrew on Linux lives under the linuxbrew account.
    return { u"/home/linuxbrew/.linuxbrew/bin"_s, u"/usr/local/bin"_s, u"/usr/bin"_s,
        u"~/.local/bin"_s, u"~/.cargo/bin"_s, u"~/.bun/bin"_s, u"~/.opencode/bin"_s };
}
