#pragma once

#include "Assistant/Mood.h"
#include "Tavio/Shell/MenuModel.h"

#include <QList>
#include <QString>

// The rows of the notch's right-click menu, computed each time it opens. The rows it shares
// with the tray menu come from MenuModel.
class NotchMenu {
public:
    // The files its entries open; tests point them at their own folder.
    struct Files {
        QString sources;
        QString themes;
        static Files standard();
    };

    explicit NotchMenu(MenuModel::Services services, Files files = Files::standard());

    QList<MenuRow> rows() const;

    // The title of a mood's preview row: "Là", "Clignement"…
    static QString moodTitle(Mood mood);

private:
    MenuModel m_model;
    Files m_files;
};
