#pragma once

#include "Base/Json.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringMatcher>

#include <optional>

struct Segment;

template<typename E> std::optional<E> fromString(const QString& raw);

// The activity a piece of work time belongs to, fixed by the program.
enum class Category { dev, design, web, communication, documents, other };

// The raw value: "dev", "design", "web", "communication", "documents", "other".
QString toString(Category category);
template<> std::optional<Category> fromString<Category>(const QString& raw);
// The text shown: "Dev", "Design", "Web", "Communication", "Documents", "Autre".
QString label(Category category);
QList<Category> allCategories();

// A user theme: time whose application, title or document holds one of the keywords.
struct ThemeRule {
    QString name;
    QStringList keywords;

    Json toJson() const;
    // Nothing unless "name" is a text and "keywords" an array of texts.
    static std::optional<ThemeRule> fromJson(const QJsonValue& value);

    bool operator==(const ThemeRule&) const = default;
};

// From the application's name, refined by the window title for web browsers.
Category category(const Segment& segment);
// The first rule with a keyword found in the segment, else a code editor's project from its
// title, else nothing.
std::optional<QString> theme(const Segment& segment, const QList<ThemeRule>& rules);
// theme() with the rules' keywords folded once, for classifying many segments.
class ThemeMatcher {
public:
    explicit ThemeMatcher(const QList<ThemeRule>& rules);
    std::optional<QString> theme(const Segment& segment) const;

    struct Folded {
        QString name;
        QList<QStringMatcher> keywords; // folded, not empty
    };

private:
    std::optional<QString> search(const Segment& segment) const;

    QList<Folded> m_rules;
    quint64 m_generation = 0; // of the per-thread memory of classified items
};

// The title without a trailing " - ", " — " or " – " and the application's name.
QString cleanTitle(const QString& title, const QString& app);
