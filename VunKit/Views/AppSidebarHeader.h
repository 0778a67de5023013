#pragma once

#include "VunKit/Views/AppIdentity.h"

#include <QWidget>

// The top of a sidebar: the application's icon and name on a faint accent panel.
class AppSidebarHeader : public QWidget {
    Q_OBJECT
public:
    explicit AppSidebarHeader(const AppIdentity& identity, QWidget* parent = nullptr);

private:
    AppIdentity m_identity;
};
