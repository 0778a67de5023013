#pragma once

#include "VunKit/Views/AppIdentity.h"

#include <QWidget>

// A sidebar framed by the identity's header above and its footer below, tinted with the accent.
class AppSidebar : public QWidget {
    Q_OBJECT
public:
    // Takes the sidebar as a child.
    AppSidebar(const AppIdentity& identity, QWidget* sidebar, QWidget* parent = nullptr);
};

// One sidebar row: the accent and a semibold weight on a faint accent capsule when selected.
class AppSidebarRow : public QWidget {
    Q_OBJECT
public:
    AppSidebarRow(const AppIdentity& identity, const QString& text, bool selected = false,
        QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    AppIdentity m_identity;
    class QLabel* m_label;
    bool m_selected = false;
};
