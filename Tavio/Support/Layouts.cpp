/*
 * Empties or replaces parts of a layout while a signal from one of their widgets may still be
 * running.
 */
#include "Tavio/Support/Layouts.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

void Layouts::clear(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear(*inner);
        }
        // takeAt() handed over ownership, so the item is freed here; for a nested layout the item
        // is that layout itself, emptied just above.
        delete item;
    }
}

QVBoxLayout* Layouts::renew(QVBoxLayout& column, QWidget*& body, int spacing)
{
    if (body) {
        body->hide();
        column.removeWidget(body);
        body->deleteLater();
    }
    body = new QWidget(column.parentWidget());
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}
