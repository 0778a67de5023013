/*
 * Picks a folder through the injected chooser or else Qt's dialog, whose empty result on cancel
 * becomes nullopt.
 */
#include "Tavio/Settings/SettingsContext.h"

#include <QFileDialog>

std::optional<QString> SettingsContext::chooseFolder(QWidget* parent, const QString& start) const
{
    if (pickFolder)
        return pickFolder(parent, start);
    const QString folder = QFileDialog::getExistingDirectory(parent, {}, start);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
