#pragma once

#include "VunLinks/QuickLink.h"

#include <QIcon>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// One row of the launcher's list, rebuilt on every refresh: its id never outlives the list.
struct LauncherItem {
    // The row's section; the raw values are the list's headings.
    enum class Kind {
        recent,
        task,
        action,
        app,
        link,
        script,
        bookmark,
        file,
        clip,
        shortcut,
        code
    };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::action;
    QString title;
    QString subtitle; // may be empty
    QIcon icon; // an application's or a file's; null when the row has none
    std::optional<QString> symbol; // a symbol name, shown when there is no icon
    std::optional<QString> emoji; // shown instead of an icon
    std::optional<QuickLink> link; // quick-link rows only
    std::optional<QUuid> clip; // clipboard rows only: the entry's id
    std::function<void()> run = [] {}; // what Return does

    static LauncherItem make(
        Kind kind, const QString& title, const QString& subtitle, const QString& symbol);
};

QString toString(LauncherItem::Kind kind);
template<> std::optional<LauncherItem::Kind> fromString<LauncherItem::Kind>(const QString& raw);
