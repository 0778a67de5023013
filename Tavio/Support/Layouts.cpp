#include "Tavio/Support/Layouts.h"

#include <QLayout>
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
        delete item;
    }
}
