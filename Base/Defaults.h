#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

// The user defaults: one typed JSON file, $XDG_CONFIG_HOME/Tavio/defaults.json. Values keep
// their type (bool, integer, double, string, date, list, dictionary); an absent key means the
// default; keys are kept whole ("ntfy.cursor.https://x" is one key). Every change is written
// at once, atomically, under the file's lock and over the file as it is then: only the changed
// key is written, so that two programs setting different keys keep both. A file that cannot be
// read loads as all defaults and is set aside under a dated name
// ("defaults.json.illisible-<date>") by the first write, so nothing is lost.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The store of a file; the application's store uses defaultPath().
    explicit Defaults(QString path, QObject* parent = nullptr);
    // The user's file, under $XDG_CONFIG_HOME (or ~/.config).
    static QString defaultPath();

    QString path() const { return m_path; }

    bool contains(const QString& key) const;
    // The stored value, typed: bool, qlonglong, double, QString, QDateTime (UTC), QVariantList,
    // QVariantMap; an invalid QVariant when absent.
    QVariant value(const QString& key) const;

    // Typed reads: nothing when absent or stored with another type.
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const; // a double only, not an integer
    std::optional<QString> string(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // Stores a value of one of the types above (int and uint store as integers; a QStringList
    // as a list; a date in UTC, whole seconds); an invalid QVariant removes the key. Writes the
    // file; emits changed(key) when the stored value changed. Throws MessageFailure when the
    // value cannot be stored (another type, NaN or an infinity). A failed write throws nothing:
    // the value stays in memory, a warning is logged and lastWriteError() tells why.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Reads the file again (another writer, or a test); emits changed for each key that differs.
    void reload();
    // Why the last write failed, in French; nothing once a write has succeeded.
    std::optional<QString> lastWriteError() const { return m_writeError; }

Q_SIGNALS:
    void changed(const QString& key);

private:
    void load();
    void save();
    // Writes the file and emits changed(key), also when the write fails.
    void commit(const QString& key);

    QString m_path;
    QVariantMap m_values;
    // Entries of the file this version cannot read (unknown tag, wrong shape): absent to
    // readers, kept in the file until the key is set or removed.
    QJsonObject m_unreadable;
    // Keys changed here and not yet written: the next write carries them.
    QSet<QString> m_pending;
    std::optional<QString> m_writeError;
};
