#include "Time/Category.h"

#include "Base/Fold.h"
#include "Time/Session.h"

#include <QHash>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

struct Row {
    Category category;
    QStringList keywords;
};

// Tried in this order, which is not the order of the cases.
const QList<Row>& appTable()
{
    static const QList<Row> rows {
        { Category::dev,
            { u"code"_s, u"xcode"_s, u"terminal"_s, u"iterm"_s, u"iterm2"_s, u"cursor"_s, u"zaro"_s,
                u"ghostty"_s, u"tower"_s, u"sourcetree"_s, u"transmit"_s, u"tableplus"_s,
                u"docker"_s, u"sequel ace"_s } },
        { Category::design,
            { u"photoshop"_s, u"illustrator"_s, u"indesign"_s, u"after effects"_s, u"premiere"_s,
                u"lightroom"_s, u"figma"_s, u"sketch"_s, u"affinity"_s, u"pixelmator"_s,
                u"blender"_s, u"maquette"_s } },
        { Category::communication,
            { u"mail"_s, u"slack"_s, u"messages"_s, u"discord"_s, u"zoom"_s, u"teams"_s,
                u"whatsapp"_s, u"telegram"_s, u"facetime"_s, u"spark"_s, u"outlook"_s } },
        { Category::documents,
            { u"pages"_s, u"word"_s, u"excel"_s, u"numbers"_s, u"keynote"_s, u"powerpoint"_s,
                u"notes"_s, u"preview"_s, u"apercu"_s, u"acrobat"_s, u"notion"_s, u"obsidian"_s,
                u"textedit"_s } },
        { Category::web,
            { u"chrome"_s, u"safari"_s, u"arc"_s, u"firefox"_s, u"brave"_s, u"edge"_s,
                u"orion"_s } },
    };
    return rows;
}

const QList<Row>& browserTable()
{
    static const QList<Row> rows {
        { Category::communication,
            { u"gmail"_s, u"outlook"_s, u"google meet"_s, u"slack"_s, u"whatsapp"_s,
                u"messenger"_s } },
        { Category::design, { u"figma"_s, u"canva"_s, u"dribbble"_s } },
        { Category::dev,
            { u"github"_s, u"gitlab"_s, u"stack overflow"_s, u"localhost"_s, u"127.0.0.1"_s } },
        { Category::documents, { u"google docs"_s, u"google sheets"_s, u"notion"_s } },
    };
    return rows;
}

// Runs of letters and digits; everything else separates.
QStringList nameWords(const QString& folded)
{
    QStringList words;
    qsizetype begin = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool inWord = i < folded.size() && folded[i].isLetterOrNumber();
        if (inWord && begin < 0)
            begin = i;
        else if (!inWord && begin >= 0) {
            words.append(folded.mid(begin, i - begin));
            begin = -1;
        }
    }
    return words;
}

// A keyword with a space is looked for inside the name; any other must be one of its words.
struct AppName {
    QString folded;
    QStringList words;

    explicit AppName(const QString& app)
        : folded(fold(app))
        , words(nameWords(folded))
    {
    }

    bool matches(const QString& keyword) const
    {
        return keyword.contains(u' ') ? folded.contains(keyword) : words.contains(keyword);
    }
};

// What the application's name alone says: its table row, and whether it is a code editor.
struct AppClass {
    std::optional<Category> row;
    bool editor = false;
};

AppClass classify(const QString& app)
{
    // Sessions name few applications, again and again: remember them, within bounds.
    thread_local QHash<QString, AppClass> known;
    if (const auto it = known.constFind(app); it != known.cend())
        return *it;
    const AppName name(app);
    AppClass result;
    for (const Row& row : appTable()) {
        for (const QString& keyword : row.keywords)
            if (name.matches(keyword)) {
                result.row = row.category;
                break;
            }
        if (result.row)
            break;
    }
    result.editor = name.matches(u"code"_s) || name.matches(u"cursor"_s);
    if (known.size() >= 512)
        known.clear();
    known.insert(app, result);
    return result;
}

} // namespace

QString toString(Category category)
{
    switch (category) {
    case Category::dev:
        return u"dev"_s;
    case Category::design:
        return u"design"_s;
    case Category::web:
        return u"web"_s;
    case Category::communication:
        return u"communication"_s;
    case Category::documents:
        return u"documents"_s;
    case Category::other:
        return u"other"_s;
    }
    return {};
}

template<> std::optional<Category> fromString<Category>(const QString& raw)
{
    for (Category category : allCategories())
        if (toString(category) == raw)
            return category;
    return std::nullopt;
}

QString label(Category category)
{
    switch (category) {
    case Category::dev:
        return u"Dev"_s;
    case Category::design:
        return u"Design"_s;
    case Category::web:
        return u"Web"_s;
    case Category::communication:
        return u"Communication"_s;
    case Category::documents:
        return u"Documents"_s;
    case Category::other:
        return u"Autre"_s;
    }
    return {};
}

QList<Category> allCategories()
{
    return { Category::dev, Category::design, Category::web, Category::communication,
        Category::documents, Category::other };
}

Json ThemeRule::toJson() const
{
    Json words = Json::array();
    for (const QString& keyword : keywords)
        words.append(keyword);
    Json json = Json::object();
    json.insert(u"name"_s, name);
    json.insert(u"keywords"_s, words);
    return json;
}

std::optional<ThemeRule> ThemeRule::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(u"name"_s);
    const QJsonValue words = object.value(u"keywords"_s);
    if (!name.isString() || !words.isArray())
        return std::nullopt;
    ThemeRule rule { name.toString(), {} };
    for (const QJsonValue& word : words.toArray()) {
        if (!word.isString())
            return std::nullopt;
        rule.keywords.append(word.toString());
    }
    return rule;
}

Category category(const Segment& segment)
{
    const std::optional<Category> found = classify(segment.app).row;
    if (!found)
        return Category::other;
    if (*found != Category::web || !segment.title)
        return *found;

    const QString title = fold(*segment.title);
    for (const Row& row : browserTable())
        for (const QString& word : row.keywords)
            if (title.contains(word))
                return row.category;
    return Category::web;
}

std::optional<QString> theme(const Segment& segment, const QList<ThemeRule>& rules)
{
    return ThemeMatcher(rules).theme(segment);
}

namespace {

struct ItemKey {
    QString app;
    std::optional<QString> title;
    std::optional<QString> document;
    bool operator==(const ItemKey&) const = default;
};

size_t qHash(const ItemKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.app, key.title.value_or(QString()), key.title.has_value(),
        key.document.value_or(QString()), key.document.has_value());
}

// Sessions are classified again and again with the same rules, and windows come back often:
// each thread keeps the folded rules and the themes of the items it met, within bounds.
struct ThemeMemory {
    QList<ThemeRule> rules;
    QList<ThemeMatcher::Folded> folded;
    quint64 generation = 0;
    QHash<ItemKey, std::optional<QString>> themes;
};

ThemeMemory& themeMemory()
{
    thread_local ThemeMemory memory;
    return memory;
}

std::atomic<quint64> generations { 0 };

} // namespace

ThemeMatcher::ThemeMatcher(const QList<ThemeRule>& rules)
{
    ThemeMemory& memory = themeMemory();
    if (memory.generation != 0 && memory.rules == rules) {
        m_rules = memory.folded;
        m_generation = memory.generation;
        return;
    }
    m_rules.reserve(rules.size());
    for (const ThemeRule& rule : rules) {
        Folded folded { rule.name, {} };
        // A keyword that folds to nothing would match every text.
        for (const QString& keyword : rule.keywords)
            if (const QString word = fold(keyword); !word.isEmpty())
                folded.keywords.append(QStringMatcher(word));
        m_rules.append(folded);
    }
    memory.rules = rules;
    memory.folded = m_rules;
    memory.themes.clear();
    memory.generation = ++generations;
    m_generation = memory.generation;
}

std::optional<QString> ThemeMatcher::theme(const Segment& segment) const
{
    ThemeMemory& memory = themeMemory();
    if (memory.generation != m_generation)
        return search(segment);
    ItemKey key { segment.app, segment.title, segment.document };
    if (const auto it = memory.themes.constFind(key); it != memory.themes.cend())
        return *it;
    std::optional<QString> found = search(segment);
    if (memory.themes.size() >= 4096)
        memory.themes.clear();
    memory.themes.insert(std::move(key), found);
    return found;
}

std::optional<QString> ThemeMatcher::search(const Segment& segment) const
{
    QString joined;
    joined.reserve(segment.app.size() + 2 + (segment.title ? segment.title->size() : 0)
        + (segment.document ? segment.document->size() : 0));
    joined.append(segment.app).append(u' ');
    if (segment.title)
        joined.append(*segment.title);
    joined.append(u' ');
    if (segment.document)
        joined.append(*segment.document);
    const QString searched = fold(joined);
    for (const Folded& rule : m_rules)
        for (const QStringMatcher& keyword : rule.keywords)
            if (keyword.indexIn(searched) >= 0)
                return rule.name;

    if (!classify(segment.app).editor)
        return std::nullopt;
    if (!segment.title)
        return std::nullopt;
    static const QString separator = u" \u2014 "_s;
    if (segment.title->lastIndexOf(separator) < 0)
        return std::nullopt;
    const qsizetype cut = segment.title->lastIndexOf(separator);
    const QString last = segment.title->mid(cut + separator.size());
    qsizetype begin = 0;
    qsizetype end = last.size();
    while (begin < end && (last[begin] == u' ' || last[begin] == u'\t'))
        ++begin;
    while (end > begin && (last[end - 1] == u' ' || last[end - 1] == u'\t'))
        --end;
    return last.mid(begin, end - begin);
}

QString cleanTitle(const QString& title, const QString& app)
{
    QStringView result(title);
    for (QStringView separator : { u" - ", u" \u2014 ", u" \u2013 " }) {
        if (result.endsWith(app) && result.chopped(app.size()).endsWith(separator))
            result.chop(app.size() + separator.size());
    }
    return result.size() == title.size() ? title : result.toString();
}
