#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The symbols the views name ("doc.on.doc"), as the desktop's icons: the freedesktop icon of
// the theme, else a drawing of our own.
namespace Symbols {

// The freedesktop icon name of a symbol; empty for a symbol the table lacks.
QString themeName(const QString& symbol);
// The theme's icon, else the bundled drawing in the given colour.
QIcon icon(const QString& symbol, const QColor& color);
// The theme's icon for the type of the file at the path (its own, else its generic one); none
// when the theme has neither, for the caller's drawn document.
QIcon fileIcon(const QString& path);

} // namespace Symbols
