#pragma once

#include "VunKit/VunApp.h"
#include "VunKit/VunRef.h"

#include <QUrl>

#include <optional>

// "Open" links of the family's applications: "<scheme>://open?ref=vun:<kind>/<id>".
namespace VunLink {
// The link in the given application, or in the kind's home application.
QUrl url(const VunRef& ref, std::optional<VunApp> app = {});
// The reference a "vun:" URL or a family application's open link names; the link's application
// is not compared with the reference's home.
std::optional<VunRef> ref(const QUrl& url);
} // namespace VunLink
