#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and starts a new line where the width ends, so that a row
// of buttons or menus follows the width of a settings form instead of widening it.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent, int horizontal = 6, int vertical = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // Everything on one line.
    QSize sizeHint() const override;
    // The widest item: one item a line.
    QSize minimumSize() const override;

private:
    // The height used at that rectangle's width; places the items when apply is set.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_vertical;
};
