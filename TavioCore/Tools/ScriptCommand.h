#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class Defaults;

template<typename E> std::optional<E> fromString(const QString& raw);

// One typed argument of a script command, read from its header as a JSON object.
struct ScriptArgument {
    struct Choice {
        QString title;
        QString value;
        bool operator==(const Choice&) const = default;
    };

    QString type = QStringLiteral("text");
    QString placeholder;
    bool optional = false;
    QList<Choice> data;

    // Each field falls back to its default alone; nothing only when the text is no JSON object.
    static std::optional<ScriptArgument> fromJson(const QByteArray& json);
    bool operator==(const ScriptArgument&) const = default;
};

// A script file whose first lines carry "@raycast." header comments.
struct ScriptCommand {
    enum class Mode { silent, compact, fullOutput, inline_ };

    // Why typed argument text cannot be passed to the script.
    struct FillError {
        enum class Kind { missing, notAChoice };
        Kind kind = Kind::missing;
        QString name; // the placeholder, or "argument <n>"
        QStringList titles; // every choice's title, for notAChoice
        // The French text shown to the user.
        QString text() const;
        bool operator==(const FillError&) const = default;
    };
    using Filled = std::variant<QStringList, FillError>;

    QString path;
    QString title;
    Mode mode = Mode::silent;
    std::optional<QString> icon;
    std::optional<QString> packageName;
    std::optional<QString> description;
    QList<ScriptArgument> arguments; // at most three

    QString fileName() const;
    QString folder() const;

    // The command a file's first bytes describe, or nothing without a usable title.
    static std::optional<ScriptCommand> parse(const QString& text, const QString& path);
    // Every command directly inside the folders, by package then title (code point order).
    // Unreadable folders and files are passed over.
    static QList<ScriptCommand> scan(const QStringList& folders);
    // The built-in folders, each written with a leading "~".
    static QStringList defaultFolders();
    // The folders to scan: "scripts.folders" when it holds a list of texts, else the defaults.
    static QStringList folders(const Defaults& defaults);

    // The values to pass for the typed text ("|" between values), or why it does not fit.
    Filled fill(const QString& input) const;
    // Whether the title or file name sounds like a deployment or a publication.
    bool looksRisky() const;

    bool operator==(const ScriptCommand&) const = default;
};

QString toString(ScriptCommand::Mode mode);
template<> std::optional<ScriptCommand::Mode> fromString<ScriptCommand::Mode>(const QString& raw);

// Text helpers shared by the script code: trims spaces, tabs and the other Unicode space
// separators, never line breaks.
namespace ScriptText {
QString trimHorizontal(const QString& text);
bool isHorizontalSpace(QChar c);
// Compares by Unicode code point, not UTF-16 unit.
int compareCodePoints(const QString& a, const QString& b);
} // namespace ScriptText
