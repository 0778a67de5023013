// Feeds arbitrary bytes to the reader of "themes.json" and matches the rules read against a
// window. The first line stands for the window's title, the rest for the file.
#include "Fuzz.h"
#include "Time/Category.h"
#include "Time/Session.h"
#include "Time/ThemeStore.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const qsizetype split = bytes.indexOf('\n');
    const QString title = QString::fromUtf8(bytes.left(std::max<qsizetype>(split, 0)));
    const QByteArray file = split < 0 ? bytes : bytes.mid(split + 1);

    const std::optional<QString> problem = ThemeStore::problem(file);
    QList<ThemeRule> rules;
    const QJsonDocument document = QJsonDocument::fromJson(file);
    for (const QJsonValue& value : document.array())
        if (const auto rule = ThemeRule::fromJson(value)) {
            const auto back = ThemeRule::fromJson(rule->toJson().toQt());
            Fuzz::check(back && *back == *rule, "a theme reads back unchanged");
            rules.append(*rule);
        }
    if (!problem)
        Fuzz::check(document.isArray() && rules.size() == document.array().size(),
            "a file the store accepts is a list of themes");
    else
        Fuzz::check(!problem->isEmpty(), "a refused file says why");

    Segment segment;
    segment.app = u"Firefox"_s;
    segment.title = title;
    segment.document = title;
    theme(segment, rules);
    category(segment);
    return 0;
}
