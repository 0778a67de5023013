#pragma once

#include <QString>

// The path with its symbolic links resolved as far as it exists (a link to nothing yet to where
// it points), "." and ".." removed; the part that does not exist yet is kept as written.
QString resolvedPath(const QString& path);
// Whether the path is the folder or lies below it, symbolic links resolved on both sides.
bool isInside(const QString& path, const QString& folder);
