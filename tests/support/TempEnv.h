#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A throw-away home for one test: a temporary folder holding HOME, the XDG folders and the
// TAVIO_* folders, with the environment pointing at them. Every variable it changes is put back
// as it was (or unset again) and the folder is removed when it goes away. A folder that cannot
// be made aborts the test run.
//
// Layout: <root>/home with .config, .local/share, .cache, .local/state and Documents inside;
// <root>/support and <root>/documents for TAVIO_SUPPORT_DIR and TAVIO_DOCUMENTS_DIR.
class TempEnv {
public:
    enum class TavioDirs { Set, Unset };

    // With TavioDirs::Unset, TAVIO_SUPPORT_DIR and TAVIO_DOCUMENTS_DIR are unset (and restored
    // afterwards), for tests of the default resolution.
    explicit TempEnv(TavioDirs tavioDirs = TavioDirs::Set);
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const;
    QString config() const; // XDG_CONFIG_HOME
    QString data() const; // XDG_DATA_HOME
    QString cache() const; // XDG_CACHE_HOME
    QString state() const; // XDG_STATE_HOME
    QString xdgDocuments() const; // XDG_DOCUMENTS_DIR
    // TAVIO_SUPPORT_DIR and TAVIO_DOCUMENTS_DIR; empty with TavioDirs::Unset.
    QString support() const;
    QString documents() const;

    // A path inside the root; an absolute path is returned as it is.
    QString path(const QString& relative) const;

    // Writes a file (relative to the root, or absolute), making its folders; true on success.
    bool writeFile(const QString& relative, const QByteArray& bytes,
        std::optional<QFileDevice::Permissions> permissions = std::nullopt) const;
    // The file's bytes, or an empty array when it cannot be read.
    QByteArray readFile(const QString& relative) const;

    // Sets or unsets any other variable for the life of this object.
    void setVariable(const char* name, const QByteArray& value);
    void unsetVariable(const char* name);

private:
    struct Saved {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    void save(const char* name);

    QTemporaryDir m_dir;
    bool m_tavioDirs;
    QList<Saved> m_saved;
};
