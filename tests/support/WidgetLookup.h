#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>

// Finding the widgets a view names by objectName, for the views' tests.

// The named child of that type, warning when there is none so that a failed check says why.
template<class T> T* child(QWidget* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

// Whether the named child exists and shows when its root does.
inline bool shows(QWidget* root, const QString& name)
{
    QWidget* widget = root->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(root);
}

// A menu's entries as the user reads them.
inline QStringList entries(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}
