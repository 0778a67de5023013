#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

TempEnv::TempEnv(TavioDirs tavioDirs)
    : m_tavioDirs(tavioDirs == TavioDirs::Set)
{
    if (!m_dir.isValid())
        qFatal("TempEnv: cannot create a temporary folder: %s", qPrintable(m_dir.errorString()));
    const auto point = [this](const char* name, const QString& folder) {
        if (!QDir().mkpath(folder))
            qFatal("TempEnv: cannot create %s", qPrintable(folder));
        setVariable(name, QFile::encodeName(folder));
    };
    point("HOME", home());
    point("XDG_CONFIG_HOME", config());
    point("XDG_DATA_HOME", data());
    point("XDG_CACHE_HOME", cache());
    point("XDG_STATE_HOME", state());
    point("XDG_DOCUMENTS_DIR", xdgDocuments());
    if (m_tavioDirs) {
        point("TAVIO_SUPPORT_DIR", support());
        point("TAVIO_DOCUMENTS_DIR", documents());
    } else {
        unsetVariable("TAVIO_SUPPORT_DIR");
        unsetVariable("TAVIO_DOCUMENTS_DIR");
    }
}

TempEnv::~TempEnv()
{
    for (const Saved& saved : std::as_const(m_saved)) {
        if (saved.wasSet)
            qputenv(saved.name.constData(), saved.value);
        else
            qunsetenv(saved.name.constData());
    }
}

QString TempEnv::home() const
{
    return path(QStringLiteral("home"));
}

QString TempEnv::config() const
{
    return path(QStringLiteral("home/.config"));
}

QString TempEnv::data() const
{
    return path(QStringLiteral("home/.local/share"));
}

QString TempEnv::cache() const
{
    return path(QStringLiteral("home/.cache"));
}

QString TempEnv::state() const
{
    return path(QStringLiteral("home/.local/state"));
}

QString TempEnv::xdgDocuments() const
{
    // Where QStandardPaths looks without a user-dirs.dirs file.
    return path(QStringLiteral("home/Documents"));
}

QString TempEnv::support() const
{
    return m_tavioDirs ? path(QStringLiteral("support")) : QString();
}

QString TempEnv::documents() const
{
    return m_tavioDirs ? path(QStringLiteral("documents")) : QString();
}

QString TempEnv::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

bool TempEnv::writeFile(const QString& relative, const QByteArray& bytes,
    std::optional<QFileDevice::Permissions> permissions) const
{
    const QString file = path(relative);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (out.write(bytes) != bytes.size())
        return false;
    out.close();
    return !permissions || out.setPermissions(*permissions);
}

QByteArray TempEnv::readFile(const QString& relative) const
{
    QFile in(path(relative));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

void TempEnv::setVariable(const char* name, const QByteArray& value)
{
    save(name);
    qputenv(name, value);
}

void TempEnv::unsetVariable(const char* name)
{
    save(name);
    qunsetenv(name);
}

// Only the first change of a variable is saved: that is the value to put back.
void TempEnv::save(const char* name)
{
    const QByteArray key(name);
    const bool known = std::any_of(
        m_saved.cbegin(), m_saved.cend(), [&](const Saved& saved) { return saved.name == key; });
    if (known)
        return;
    m_saved.append({ key, qEnvironmentVariableIsSet(name), qgetenv(name) });
}
