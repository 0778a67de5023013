#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// GSettings in a temporary folder: a schema of one boolean key compiled there and read through
// the key-file backend, so that the real gsettings tool changes what the code under test reads.
namespace GSettingsKeyFile {

// Whether the program ran and ended well.
inline bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The schema id ("org.gnome.desktop.interface") and its key with its default, under root. GIO
// reads its schema folders, backend and configuration folder once: call before any GSettings.
inline bool install(const QDir& root, const QString& schema, const QString& key, bool byDefault)
{
    const QString schemas = root.filePath(QStringLiteral("schemas"));
    if (!QDir().mkpath(schemas))
        return false;
    QFile file(schemas + QLatin1Char('/') + schema + QStringLiteral(".gschema.xml"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString path = QLatin1Char('/')
        + QString(schema).replace(QLatin1Char('.'), QLatin1Char('/')) + QLatin1Char('/');
    const QString text
        = QStringLiteral("<schemalist>\n  <schema id=\"%1\"\n          path=\"%2\">\n"
                         "    <key name=\"%3\" type=\"b\"><default>%4</default></key>\n"
                         "  </schema>\n</schemalist>\n")
              .arg(schema, path, key, byDefault ? QStringLiteral("true") : QStringLiteral("false"));
    if (file.write(text.toUtf8()) < 0)
        return false;
    file.close();
    if (!run(QStringLiteral("glib-compile-schemas"), { schemas }))
        return false;
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    return true;
}

} // namespace GSettingsKeyFile
