#pragma once

#include "Time/Category.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The user's theme rules in "themes.json", in matching order. A file that exists but cannot be
// read is never overwritten.
class ThemeStore {
public:
    explicit ThemeStore(QString path)
        : m_path(std::move(path))
    {
    }
    // "themes.json" in the application's support folder.
    static ThemeStore standard();

    QString path() const { return m_path; }

    // The rules; the default themes (written to the file) when there is no file yet; nothing
    // when the file cannot be read. Never fails.
    QList<ThemeRule> load() const;
    // The rules, none when there is no file; throws a Failure when the file cannot be read.
    QList<ThemeRule> loadStrict() const;
    // Writes the rules trimmed, without empty keywords or unnamed rules. Throws a Failure, and
    // writes nothing, when the present file cannot be read.
    void save(const QList<ThemeRule>& rules) const;

    static QList<ThemeRule> defaultThemes();
    // Why the bytes are not a list of rules, or nothing when they are.
    static std::optional<QString> problem(const QByteArray& bytes);

private:
    QString m_path;
};
