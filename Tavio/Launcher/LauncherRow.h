#pragma once

#include "Tavio/Launcher/LauncherItem.h"

#include <QAbstractButton>
#include <QScrollArea>

// One result of the launcher's list: the icon, the title over the subtitle, and the Return mark
// while selected. A click runs the item; only the model's selection marks a row, never hover.
class LauncherRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit LauncherRow(const LauncherItem& item, QWidget* parent = nullptr);

    const LauncherItem& item() const { return m_item; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    static constexpr int iconSide = 28;
    static constexpr int padding = 8;
    static constexpr int radius = 10;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintIcon(QPainter& painter, const QRect& box) const;

    LauncherItem m_item;
    bool m_selected = false;
};

class QLabel;

// The result list: a header at each change of kind, then the rows, growing up to maxHeight and
// scrolling past it.
class LauncherList : public QScrollArea {
    Q_OBJECT
public:
    explicit LauncherList(QWidget* parent = nullptr);

    static constexpr int maxHeight = 380;

    // Rebuilds the rows, or shows the empty text when there are none, and marks the selection.
    void setItems(const QList<LauncherItem>& items, int selection, const QString& emptyText);
    // Marks the row at that index, and scrolls it into view when asked; an index outside the
    // list marks and scrolls nothing.
    void setSelection(int selection, bool scroll);
    const QList<LauncherRow*>& rows() const { return m_rows; }

private:
    QWidget* m_content;
    QList<LauncherRow*> m_rows;
};
