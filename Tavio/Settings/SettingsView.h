#pragma once

#include "Tavio/Settings/SettingsContext.h"
#include "Tavio/Settings/SettingsSection.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppSidebarRow;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SettingsModel;

// The settings window's left column: the search field and the four tabs, one highlighted or
// none. Also drawn alone by the snapshot mode.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(QWidget* parent = nullptr);

    // The sidebar in the family's frame (header above, footer below) on its shade, 180 wide.
    static QWidget* framed(SettingsSidebar* sidebar);
    // The line between the sidebar and the content.
    static QWidget* divider();

    QLineEdit* search() const { return m_search; }
    void setSelection(std::optional<SettingsTab> tab);
    std::optional<SettingsTab> selection() const { return m_selection; }

Q_SIGNALS:
    void tabChosen(SettingsTab tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_search;
    QHash<SettingsTab, AppSidebarRow*> m_rows;
    std::optional<SettingsTab> m_selection;
};

// The whole of the window: the framed sidebar, a divider, and the form of the sections shown
// (the current tab's, or a search's) with the message bar under it. A pane and its view state
// live while its section shows.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(SettingsModel& model, SettingsContext context, QWidget* parent = nullptr);

    // The sections the form shows now.
    QList<SettingsSection> panes() const;
    // The tab highlighted: none while the search holds any text.
    std::optional<SettingsTab> selection() const;
    // Clears the search and moves to the tab's first visible section (general when none).
    void chooseTab(SettingsTab tab);
    // The pane of a section, made for this window.
    QWidget* pane(SettingsSection section);

    SettingsSidebar* sidebar() const { return m_sidebar; }
    QLineEdit* search() const;
    QWidget* form() const { return m_form; }

private:
    void rebuild();
    void showMessage();

    SettingsModel& m_model;
    SettingsContext m_context;
    SettingsSidebar* m_sidebar;
    QScrollArea* m_scroll;
    QWidget* m_form;
    QVBoxLayout* m_formColumn;
    QWidget* m_messageBar;
    QLabel* m_message;
    QList<SettingsSection> m_shown;
    QHash<SettingsSection, QPointer<QWidget>> m_panes;
    bool m_building = false;
};
