#pragma once

#include <QStringView>

// A name that may stand in an address path, a query or a file name as it is: 1 to 64 ASCII
// letters, digits, "-" and "_" (ntfy topics, source names, approval ids), so that it can never
// add a path segment, a parameter or a topic. alsoAllowed lists further ASCII characters a
// caller's names may hold. Every accepted character is one UTF-16 unit, so units count
// characters here.
bool isPlainName(QStringView text, QStringView alsoAllowed = {});
