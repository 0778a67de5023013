#include "Launch/PinnedLinks.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

std::optional<QList<QuickLink>> decode(const QByteArray& bytes, QString* reason)
{
    const std::optional<QJsonArray> array = JsonRead::array(bytes, reason);
    if (!array)
        return std::nullopt;
    QList<QuickLink> links;
    links.reserve(array->size());
    for (qsizetype i = 0; i < array->size(); ++i) {
        std::optional<QuickLink> link = QuickLink::fromJson(array->at(i));
        if (!link) {
            if (reason)
                *reason = u"entrée %1 : il faut un objet avec « name » et « url »"_s.arg(i + 1);
            return std::nullopt;
        }
        links.append(std::move(*link));
    }
    return links;
}

QByteArray encode(const QList<QuickLink>& links)
{
    Json array = Json::array();
    for (const QuickLink& link : links) {
        Json object = Json::object();
        object.insert(u"name"_s, link.name);
        object.insert(u"url"_s, link.url);
        object.insertIf(u"app"_s, link.app);
        array.append(std::move(object));
    }
    return JsonWriter::write(array);
}

} // namespace

PinnedLinks PinnedLinks::standard()
{
    return PinnedLinks { TavioHome::file(u"pinned-links.json"_s) };
}

QList<QuickLink> PinnedLinks::load() const
{
    const FileStore::Read file = FileStore::read(url);
    if (!file.ok())
        return {};
    return decode(file.bytes, nullptr).value_or(QList<QuickLink>());
}

bool PinnedLinks::contains(const QuickLink& link) const
{
    const QList<QuickLink> links = load();
    return std::any_of(links.begin(), links.end(),
        [&](const QuickLink& pinned) { return pinned.url == link.url; });
}

bool PinnedLinks::toggle(const QuickLink& link) const
{
    // The user's pins are not thrown away for a damaged file: the write is refused instead.
    bool pinned = false;
    try {
        FileStore::update({ url, FileStore::decodedBy([](const QByteArray& bytes, QString* reason) {
                               return decode(bytes, reason);
                           }) },
            [&](const FileStore::Current& current) {
                QList<QuickLink> links;
                if (current.ok())
                    links = decode(current.bytes, nullptr).value_or(QList<QuickLink>());
                const qsizetype before = links.size();
                links.removeIf([&](const QuickLink& stored) { return stored.url == link.url; });
                pinned = links.size() == before;
                if (pinned)
                    links.append(link);
                return encode(links);
            });
    } catch (const FileStore::UnreadableFile& failure) {
        // The guard's text has no final full stop; the others have one.
        throw MessageFailure(failure.description() + u'.');
    }
    return pinned;
}
