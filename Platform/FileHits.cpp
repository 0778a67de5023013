#include "Platform/FileHits.h"

#include "Launch/Spotlight.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace FileHits {

QStringList mimeTypes(FileKind kind)
{
    switch (kind) {
    case FileKind::pdf:
        return { u"application/pdf"_s };
    case FileKind::image:
        return { u"image/"_s };
    case FileKind::video:
        return { u"video/"_s };
    case FileKind::document:
        return { u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s,
            u"application/msword"_s, u"application/vnd.oasis.opendocument.text"_s,
            u"application/x-iwork-pages-sffpages"_s, u"application/rtf"_s, u"text/rtf"_s };
    case FileKind::spreadsheet:
        return { u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s,
            u"application/vnd.ms-excel"_s, u"application/vnd.oasis.opendocument.spreadsheet"_s,
            u"application/x-iwork-numbers-sffnumbers"_s, u"text/csv"_s };
    case FileKind::folder:
        return { u"inode/directory"_s };
    }
    return {};
}

const QSet<QString>& suffixes(FileKind kind)
{
    // Built once from the MIME database; it is the same for the life of the process.
    static const std::array<QSet<QString>, 6> table = [] {
        std::array<QSet<QString>, 6> sets;
        const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        for (const FileKind k : allFileKinds()) {
            if (k == FileKind::folder)
                continue;
            const QStringList wanted = mimeTypes(k);
            for (const QMimeType& type : all) {
                const bool matches
                    = std::any_of(wanted.cbegin(), wanted.cend(), [&](const QString& w) {
                          return w.endsWith(u'/') ? type.name().startsWith(w) : type.inherits(w);
                      });
                if (matches)
                    for (const QString& suffix : type.suffixes())
                        sets[size_t(k)].insert(suffix.toLower());
            }
        }
        return sets;
    }();
    return table[size_t(kind)];
}

bool passes(const QString& foldedName, bool isFolder, qint64 modified, const ParsedQuery& query,
    std::optional<qint64> since)
{
    for (const QString& term : query.terms)
        if (!foldedName.contains(term))
            return false;
    if (query.kind) {
        if (*query.kind == FileKind::folder) {
            if (!isFolder)
                return false;
        } else {
            const qsizetype dot = foldedName.lastIndexOf(u'.');
            if (isFolder || dot < 0
                || !suffixes(*query.kind).contains(foldedName.mid(dot + 1).toLower()))
                return false;
        }
    }
    return !since || modified >= *since;
}

std::optional<qint64> since(
    const ParsedQuery& query, const QDateTime& now, const Calendar& calendar)
{
    if (!query.date)
        return std::nullopt;
    return start(*query.date, now, calendar).toMSecsSinceEpoch();
}

QString recentlyUsedFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + u"/recently-used.xbel"_s;
}

QHash<QString, qint64> lastUses(const QString& xbel)
{
    QHash<QString, qint64> uses;
    QFile file(xbel);
    if (!file.open(QIODevice::ReadOnly))
        return uses;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"bookmark")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QUrl url(attributes.value(u"href"_s).toString());
        if (!url.isLocalFile())
            continue;
        qint64 latest = -1;
        for (const QString& key : { u"modified"_s, u"visited"_s, u"added"_s }) {
            const QDateTime when
                = QDateTime::fromString(attributes.value(key).toString(), Qt::ISODateWithMs);
            if (when.isValid())
                latest = std::max(latest, when.toMSecsSinceEpoch());
        }
        if (latest >= 0) {
            qint64& known = uses[url.toLocalFile()];
            known = std::max(known, latest);
        }
    }
    return uses;
}

QList<QUrl> ranked(QList<Hit> hits, const QHash<QString, qint64>& used, int examined, int delivered)
{
    const auto use = [&](const Hit& hit) { return used.value(hit.path, -1); };
    std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        const qint64 ua = use(a);
        const qint64 ub = use(b);
        if (ua != ub)
            return ua > ub;
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path < b.path;
    });
    QList<QUrl> urls;
    for (qsizetype i = 0; i < hits.size() && i < examined && urls.size() < delivered; ++i)
        if (!isNoisePath(hits[i].path))
            urls.append(QUrl::fromLocalFile(hits[i].path));
    return urls;
}

} // namespace FileHits
