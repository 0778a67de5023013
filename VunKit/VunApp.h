#pragma once

#include "VunKit/VunRef.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

namespace VunKit {
// The family's reverse-domain prefix, shared by bundle ids and the reference's pasteboard type.
inline constexpr QLatin1String familyPrefix("fr.vun.");
} // namespace VunKit

// The family's applications, in their canonical order.
enum class VunApp { tavio, odrin, quennel, elvane, garno, marjolet, nyra, pombo };

// The raw value: the application's lowercase name.
QString toString(VunApp app);
// Exact, case-sensitive match of a raw value.
template<> std::optional<VunApp> fromString<VunApp>(const QString& text);
QList<VunApp> allVunApps();
// The URL scheme, equal to the raw value.
QString scheme(VunApp app);
// The family prefix followed by the raw value: "fr.vun.garno".
QString bundleID(VunApp app);
// The application that owns records of a kind.
VunApp home(VunRef::Kind kind);
