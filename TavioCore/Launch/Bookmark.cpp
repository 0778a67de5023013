#include "Launch/Bookmark.h"

#include "Base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString separator = u" › "_s;

void walkChromium(const QJsonObject& node, const QStringList& path, QList<Bookmark>& out)
{
    if (node.value(u"type"_s).toString() == u"url") {
        const QJsonValue url = node.value(u"url"_s);
        if (!url.isString() || !isWebAddress(url.toString()))
            return;
        const QJsonValue name = node.value(u"name"_s);
        out.append({ name.isString() ? name.toString() : url.toString(), url.toString(),
            path.join(separator) });
        return;
    }
    const QJsonValue children = node.value(u"children"_s);
    if (!children.isArray())
        return;
    for (const QJsonValue& child : children.toArray()) {
        if (!child.isObject())
            continue;
        const QJsonObject object = child.toObject();
        if (object.value(u"type"_s).toString() == u"folder")
            walkChromium(object, path + QStringList { object.value(u"name"_s).toString() }, out);
        else
            walkChromium(object, path, out);
    }
}

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

std::optional<QString> plistString(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    std::free(value);
    return text;
}

std::optional<QString> dictString(plist_t dict, const char* key)
{
    if (!dict || plist_get_node_type(dict) != PLIST_DICT)
        return std::nullopt;
    return plistString(plist_dict_get_item(dict, key));
}

void walkSafari(plist_t node, const QStringList& path, QList<Bookmark>& out)
{
    if (dictString(node, "WebBookmarkType") == u"WebBookmarkTypeLeaf") {
        const std::optional<QString> url = dictString(node, "URLString");
        if (!url || !isWebAddress(*url))
            return;
        const std::optional<QString> title
            = dictString(plist_dict_get_item(node, "URIDictionary"), "title");
        out.append({ title.value_or(*url), *url, path.join(separator) });
        return;
    }
    plist_t children = plist_dict_get_item(node, "Children");
    if (!children || plist_get_node_type(children) != PLIST_ARRAY)
        return;
    const uint32_t count = plist_array_get_size(children);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t child = plist_array_get_item(children, i);
        if (!child || plist_get_node_type(child) != PLIST_DICT)
            continue;
        const QString title = dictString(child, "Title").value_or(QString());
        if (title == u"com.apple.ReadingList")
            continue;
        const bool isFolder = dictString(child, "WebBookmarkType") == u"WebBookmarkTypeList";
        if (isFolder && title != u"BookmarksBar" && title != u"BookmarksMenu")
            walkSafari(child, path + QStringList { title }, out);
        else
            walkSafari(child, path, out);
    }
}

} // namespace

bool isWebAddress(const QString& url)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon < 0)
        return false;
    const QStringView scheme = QStringView(url).first(colon);
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0
        || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

QList<Bookmark> parseChromiumBookmarks(const QByteArray& data)
{
    const std::optional<QJsonObject> top = JsonRead::object(data);
    if (!top || !top->value(u"roots"_s).isObject())
        return {};
    const QJsonObject roots = top->value(u"roots"_s).toObject();
    QStringList keys = roots.keys();
    std::sort(keys.begin(), keys.end());
    QList<Bookmark> out;
    for (const QString& key : std::as_const(keys))
        if (roots.value(key).isObject())
            walkChromium(roots.value(key).toObject(), {}, out);
    return out;
}

QList<Bookmark> parseSafariBookmarks(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > std::numeric_limits<uint32_t>::max())
        return {};
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    const std::unique_ptr<void, PlistFree> owner(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return {};
    QList<Bookmark> out;
    walkSafari(root, {}, out);
    return out;
}
