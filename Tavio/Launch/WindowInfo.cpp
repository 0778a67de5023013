#include "Tavio/Launch/WindowInfo.h"

#include "Base/Fold.h"
#include "Platform/Windows.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Trims spaces and tabs at both ends, not line breaks.
QString trimmedSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

} // namespace

WindowText WindowInfo::raw(Windows& windows, qint64 pid)
{
    const std::optional<FocusedWindow> window = windows.focused();
    if (!window || pid == 0 || window->pid != pid)
        return {};
    const QString title = trimmedSpaces(window->title);
    const QString folded = fold(title);
    for (const QString& hidden : { u"incognito"_s, u"navigation privee"_s, u"private browsing"_s })
        if (folded.contains(hidden))
            return {};
    if (title.isEmpty())
        return {};
    return WindowText { title, std::nullopt };
}

std::optional<QString> WindowInfo::documentName(const std::optional<QString>& document)
{
    if (!document)
        return std::nullopt;
    const QUrl url(*document, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    const QString name = url.fileName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
