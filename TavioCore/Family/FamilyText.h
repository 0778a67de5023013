#pragma once

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// Small text helpers shared by the family readers and answers.
namespace FamilyText {

// The tab and the Unicode space separators (space, no-break space…), not line breaks.
inline bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Trimmed of tabs and space separators at both ends; line breaks are kept.
inline QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Joins the non-empty parts, each after its separator; an empty part drops its separator
// too, so a missing piece leaves no dangling " · " or " — ".
inline QString joinParts(const QList<QPair<QString, QString>>& separatedParts)
{
    QString out;
    for (const auto& [separator, part] : separatedParts) {
        if (part.isEmpty())
            continue;
        if (!out.isEmpty())
            out += separator;
        out += part;
    }
    return out;
}

} // namespace FamilyText
