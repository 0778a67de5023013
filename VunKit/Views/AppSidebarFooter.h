#pragma once

#include "VunKit/Views/AppIdentity.h"

#include <QWidget>

// The bottom of a sidebar: the name and version, then a link to the maker's web site.
class AppSidebarFooter : public QWidget {
    Q_OBJECT
public:
    // The version is looked up as the footer is built.
    explicit AppSidebarFooter(const AppIdentity& identity, QWidget* parent = nullptr);

    // The program's version, the build's.
    static QString version();
};
