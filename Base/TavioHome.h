#pragma once

#include <QString>

// Where the application keeps its files. Both folders are resolved afresh on every call, so a
// changed environment takes effect at once; nothing is created here.
namespace TavioHome {
// TAVIO_SUPPORT_DIR when set and not empty, else $XDG_DATA_HOME (~/.local/share). Every file
// of the application lives in its "Tavio" folder.
QString support();
// TAVIO_DOCUMENTS_DIR when set and not empty, else the XDG documents folder.
QString documents();
// support()/Tavio/name.
QString file(const QString& name);
} // namespace TavioHome
