#include "VunKit/VunApp.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<VunApp, const char*>, 8> appNames { {
    { VunApp::tavio, "tavio" },
    { VunApp::odrin, "odrin" },
    { VunApp::quennel, "quennel" },
    { VunApp::elvane, "elvane" },
    { VunApp::garno, "garno" },
    { VunApp::marjolet, "marjolet" },
    { VunApp::nyra, "nyra" },
    { VunApp::pombo, "pombo" },
} };

} // namespace

QString toString(VunApp app)
{
    for (const auto& [a, name] : appNames)
        if (a == app)
            return QLatin1String(name);
    return {};
}

template<> std::optional<VunApp> fromString<VunApp>(const QString& text)
{
    for (const auto& [app, name] : appNames)
        if (text == QLatin1String(name))
            return app;
    return std::nullopt;
}

QList<VunApp> allVunApps()
{
    QList<VunApp> apps;
    for (const auto& entry : appNames)
        apps.append(entry.first);
    return apps;
}

QString scheme(VunApp app)
{
    return toString(app);
}

QString bundleID(VunApp app)
{
    return VunKit::familyPrefix + toString(app);
}

VunApp home(VunRef::Kind kind)
{
    using Kind = VunRef::Kind;
    switch (kind) {
    case Kind::note:
        return VunApp::odrin;
    case Kind::ticket:
    case Kind::conversation:
    case Kind::call:
        return VunApp::nyra;
    case Kind::release:
    case Kind::zulkProject:
    case Kind::bug:
    case Kind::topic:
    case Kind::run:
        return VunApp::quennel;
    case Kind::brand:
        return VunApp::elvane;
    case Kind::moodboard:
    case Kind::presentation:
    case Kind::marjoletProject:
        return VunApp::marjolet;
    case Kind::company:
    case Kind::mission:
    case Kind::quote:
    case Kind::invoice:
    case Kind::lead:
    case Kind::product:
        break;
    }
    return VunApp::garno;
}
