#pragma once

#include "Launch/QueryFilter.h"

#include <QAbstractButton>
#include <QWidget>

class LauncherModel;
class QLabel;
class QMenu;

// A filter read from the query, as an accent capsule with a cross: pressing it removes the
// filter's words from the query.
class LauncherChip : public QAbstractButton {
    Q_OBJECT
public:
    LauncherChip(const QString& label, const QueryFilter& filter, QWidget* parent = nullptr);

    const QueryFilter& filter() const { return m_filter; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QueryFilter m_filter;
};

// The "+ Filtre" face of the filter menu: a capsule outlined in the line colour.
class LauncherFilterButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LauncherFilterButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The search mode's filter bar: a chip for each filter the query reads as, the filter menu and,
// when a filter is read, the hint that it came from the typed words. The query text is its only
// state; after a change it hands the focus back through focusQuery.
class LauncherFilterBar : public QWidget {
    Q_OBJECT
public:
    LauncherFilterBar(LauncherModel& model, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    // The chips' labels: "Type : PDF", "Date : cette semaine".
    static QString chipLabel(const QueryFilter& filter);
    // A date filter's menu entry: its label with the first character upper-cased.
    static QString menuTitle(DateFilter filter);

Q_SIGNALS:
    void focusQuery();

private:
    void rebuild();
    void choose(const QueryFilter& filter);

    LauncherModel& m_model;
    LauncherFilterButton* m_menuButton;
    QMenu* m_menu;
    QLabel* m_hint;
    QList<LauncherChip*> m_chips;
};
