#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

// Every shown widget under root lies inside the width the viewport shows, and no text is cut:
// a line that does not wrap gets its whole width, a wrapped one its whole height, a push
// button its label and icon, a check box or drop-down at least its size hint. Lines that say
// they are truncated are left to their ellipsis. Gives how many widgets it checked.
inline int checkFits(QWidget* root, QWidget* viewport)
{
    const int width = viewport->width();
    int checked = 0;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->window() != root->window() || !widget->isVisibleTo(root->window()))
            continue;
        // What a drop-down or a text field holds inside is its own.
        if (qobject_cast<QComboBox*>(widget->parentWidget()))
            continue;
        const QString name = widget->objectName() + QStringLiteral(" (")
            + QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(")");
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        [&] {
            QVERIFY2(shown.left() >= 0 && shown.right() < width,
                qPrintable(name + QStringLiteral(" at ") + QString::number(shown.left())
                    + QStringLiteral("–") + QString::number(shown.right()) + QStringLiteral(" of ")
                    + QString::number(width)));
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                if (label->property("elided").toBool())
                    return;
                if (label->wordWrap())
                    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                        qPrintable(name + QStringLiteral(": ") + label->text()));
                else
                    QVERIFY2(label->width() >= label->sizeHint().width(),
                        qPrintable(name + QStringLiteral(": ") + label->text()));
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button
                       && !qobject_cast<QCheckBox*>(widget)
                       && !qobject_cast<QRadioButton*>(widget)) {
                // A push button's hint has a floor of its own: its label and icon must fit.
                const int needed = button->fontMetrics().horizontalAdvance(button->text())
                    + (button->icon().isNull() ? 0 : button->iconSize().width() + 4)
                    + (button->text().isEmpty() ? 0 : 8);
                QVERIFY2(widget->width() >= needed,
                    qPrintable(name + QStringLiteral(": ") + button->text()));
            } else if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)) {
                QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
            }
        }();
        if (QTest::currentTestFailed())
            return checked;
        ++checked;
    }
    return checked;
}
