#include "Launch/MarkdownNote.h"

#include "Base/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// File systems limit one name to 255 bytes; 80 emoji can pass that.
constexpr qsizetype maxNameBytes = 255;

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x000B:
    case 0x000C:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isForbidden(QChar c)
{
    static constexpr QStringView forbidden = u"/\\:*?\"<>|#";
    return forbidden.contains(c) || isLineBreak(c) || c.category() == QChar::Other_Control;
}

QString trimmedSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.sliced(from, to - from);
}

// The longest run of whole characters from the start that fits in the bytes, in UTF-8.
QString fitBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fitting = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (QStringView(text).first(at).toUtf8().size() > bytes)
            break;
        fitting = at;
    }
    return text.first(fitting);
}

} // namespace

namespace MarkdownNote {

QString title(const QString& text)
{
    QString line;
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = from;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        QString candidate = text.sliced(from, end - from);
        qsizetype a = 0;
        qsizetype b = candidate.size();
        while (a < b && (candidate[a] == u' ' || candidate[a] == u'\t'))
            ++a;
        while (b > a && (candidate[b - 1] == u' ' || candidate[b - 1] == u'\t'))
            --b;
        if (b > a) {
            line = candidate.sliced(a, b - a);
            break;
        }
        from = end + 1;
    }
    qsizetype skip = 0;
    while (skip < line.size() && (line[skip] == u'#' || line[skip] == u' '))
        ++skip;
    return Text::prefix(line.sliced(skip), 80);
}

QString fileName(const QString& title, const QDateTime& date, const QTimeZone& zone)
{
    QString cleaned = title;
    for (QChar& c : cleaned)
        if (isForbidden(c))
            c = u' ';
    QStringList pieces;
    for (qsizetype from = 0; from < cleaned.size();) {
        if (cleaned[from].isSpace()) {
            ++from;
            continue;
        }
        qsizetype end = from + 1;
        while (end < cleaned.size() && !cleaned[end].isSpace())
            ++end;
        pieces.append(cleaned.sliced(from, end - from));
        from = end;
    }
    cleaned = pieces.join(u' ');
    qsizetype dots = 0;
    while (dots < cleaned.size() && cleaned[dots] == u'.')
        ++dots;
    cleaned = cleaned.sliced(dots);
    if (cleaned.isEmpty())
        cleaned = u"Note"_s;
    cleaned = trimmedSpaces(Text::prefix(cleaned, 80));

    const QString day = date.toTimeZone(zone).date().toString(u"yyyy-MM-dd"_s);
    const QString extension = u".md"_s;
    const qsizetype budget = maxNameBytes - day.size() - 1 - extension.size();
    cleaned = trimmedSpaces(fitBytes(cleaned, budget));
    if (cleaned.isEmpty())
        cleaned = u"Note"_s;
    return day + u' ' + cleaned + extension;
}

QString content(const QString& title, const QString& body)
{
    const QString heading = u"# "_s + title.trimmed();
    const QString text = body.trimmed();
    if (text.isEmpty())
        return heading + u'\n';
    if (text.startsWith(u'#'))
        return text + u'\n';
    return heading + u"\n\n"_s + text + u'\n';
}

QString freeURL(
    const QString& folder, const QString& name, const std::function<bool(const QString&)>& exists)
{
    const auto taken = [&exists](const QString& path) {
        if (exists)
            return exists(path);
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    const QDir dir(folder);
    const QString first = dir.filePath(name);
    if (!taken(first))
        return first;

    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.first(dot) : name;
    for (qint64 n = 2;; ++n) {
        const QString suffix = u' ' + QString::number(n) + u".md"_s;
        const QString candidate
            = dir.filePath(fitBytes(base, maxNameBytes - suffix.size()) + suffix);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace MarkdownNote
