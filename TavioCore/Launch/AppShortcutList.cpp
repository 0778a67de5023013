#include "Launch/AppShortcutList.h"

#include "Base/FileStore.h"
#include "Base/Fold.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

std::optional<AppShortcutList> AppShortcutList::load(const QString& path)
{
    const FileStore::Read file = FileStore::read(path);
    if (!file.ok())
        return std::nullopt;
    return fromJson(file.bytes);
}

std::optional<AppShortcutList> AppShortcutList::fromJson(const QByteArray& bytes)
{
    const std::optional<QJsonObject> object = JsonRead::object(bytes);
    if (!object)
        return std::nullopt;
    const std::optional<QString> app = JsonRead::string(object->value(u"app"_s));
    const QJsonValue rows = object->value(u"shortcuts"_s);
    if (!app || !rows.isArray())
        return std::nullopt;
    AppShortcutList list { *app, {} };
    for (const QJsonValue& row : rows.toArray()) {
        const QJsonObject fields = row.toObject();
        const std::optional<QString> keys = JsonRead::string(fields.value(u"keys"_s));
        const std::optional<QString> title = JsonRead::string(fields.value(u"title"_s));
        if (!row.isObject() || !keys || !title)
            return std::nullopt;
        Entry entry { *keys, *title, std::nullopt };
        if (!JsonRead::optional(fields, u"group"_s, entry.group, JsonRead::string))
            return std::nullopt;
        list.shortcuts.append(std::move(entry));
    }
    return list;
}

Json AppShortcutList::toJson() const
{
    Json rows = Json::array();
    for (const Entry& entry : shortcuts) {
        Json row = Json::object();
        row.insert(u"keys"_s, entry.keys);
        row.insert(u"title"_s, entry.title);
        row.insertIf(u"group"_s, entry.group);
        rows.append(std::move(row));
    }
    Json object = Json::object();
    object.insert(u"app"_s, app);
    object.insert(u"shortcuts"_s, std::move(rows));
    return object;
}

std::optional<QString> AppShortcutList::sheetPath(VunApp app)
{
    const QString relative = bundleID(app) + u"/shortcuts.json"_s;
    for (const QString& folder :
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString path = folder + u'/' + relative;
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

AppShortcutList AppShortcutList::tavio(
    const Shortcut& launcher, const Shortcut& voice, const Shortcut& clipboard)
{
    const QString everywhere = u"Partout"_s;
    const QString inLauncher = u"Dans le lanceur"_s;
    return { toString(VunApp::tavio),
        {
            { launcher.display(), u"Ouvrir le lanceur"_s, everywhere },
            { voice.display(), u"Parler à Tavio (maintenir)"_s, everywhere },
            { clipboard.display(), u"Historique du presse-papiers"_s, everywhere },
            { u"↵"_s, u"Ouvrir"_s, inLauncher },
            { u"Ctrl+↵"_s, u"Montrer dans le gestionnaire de fichiers"_s, inLauncher },
            { u"Ctrl+P"_s, u"Épingler le lien à l’encoche"_s, inLauncher },
            { u"Ctrl+⌫"_s, u"Supprimer le lien ou la copie"_s, inLauncher },
            { u"⇥"_s, u"Demander à un modèle"_s, inLauncher },
            { u"Ctrl+1 / Ctrl+2"_s, u"Modèle local / Claude"_s, inLauncher },
            { u"Ctrl+S"_s, u"Garder la copie (presse-papiers)"_s, inLauncher },
            { u"esc"_s, u"Effacer, puis fermer"_s, inLauncher },
        } };
}

std::optional<ShortcutsQuery> shortcutsQuery(const QString& query)
{
    QStringList words;
    const QString folded = fold(query);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool space = i == folded.size() || folded[i].isSpace();
        if (space && start >= 0)
            words.append(folded.sliced(start, i - start));
        if (space)
            start = -1;
        else if (start < 0)
            start = i;
    }
    if (words.isEmpty() || (words.first() != u"raccourci" && words.first() != u"raccourcis"))
        return std::nullopt;
    if (words.size() == 1)
        return ShortcutsQuery { VunApp::tavio, toString(VunApp::tavio) };
    const QString name = words.mid(1).join(u' ');
    for (const VunApp app : allVunApps())
        if (toString(app).startsWith(name))
            return ShortcutsQuery { app, name };
    return ShortcutsQuery { std::nullopt, name };
}
