#pragma once

#include "Base/PathInside.h"
#include "Tools/ToolsEnv.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What one check of the local-models folder found.
struct ModelsReport {
    // A model cache of a known tool, outside the folder.
    struct Stray {
        QString path; // unresolved, under the home folder
        qint64 bytes = 0;
        bool operator==(const Stray& other) const = default;
    };

    // Less free space than this is a problem.
    static constexpr qint64 lowFree = 30'000'000'000;

    QString folder; // as configured
    bool folderExists = false;
    bool fat = false;
    std::optional<qint64> freeBytes;
    QList<Stray> strays;
    QStringList settingsOutside;

    // The French problem lines, with the home folder written "~"; empty when all is well.
    QStringList problems(const QString& home = QDir::homePath()) const;

    bool operator==(const ModelsReport& other) const = default;
};

// The default cache folders of local-model tools, relative to the home folder.
QStringList usualModelPlaces();
// The settings whose value must lie inside the models folder.
QStringList modelLocationSettings();

// What the check reads of the file system; tests give their own volume facts and sizes.
struct ModelsProbe {
    struct Volume {
        std::optional<qint64> freeBytes;
        QByteArray fileSystemType; // "ext4", "vfat", "exfat"…
    };
    // The volume of an existing path; nothing when it cannot be read.
    std::function<std::optional<Volume>(const QString& path)> volume;
    // The allocated size of one item, not following links; 0 when unreadable.
    std::function<qint64(const QString& path)> size;

    // QStorageInfo and lstat.
    static ModelsProbe system();
};

// Checks the folder that VUN_MODELS names (else "Models" in the home folder).
ModelsReport checkModels(
    const ToolsEnv& env, const QString& home, const ModelsProbe& probe = ModelsProbe::system());
// "4,2 Go", "13 Go": decimal gigabytes.
QString gigabytes(qint64 bytes);
// The first version number (two or three parts) in a text.
std::optional<QString> parseVersion(const QString& text);
// The home folder written "~" at the start of a path under it.
QString abbreviatedHome(const QString& path, const QString& home);

// A developer tool the tools pane offers.
struct DevTool {
    QString name;
    QString binary;
    QString install;
    QString update;
    QString role;

    static const QList<DevTool>& all();
    bool operator==(const DevTool& other) const = default;
};

// The folders searched for the tools' programs, "~" standing for the home folder.
QStringList ruddoPath();
