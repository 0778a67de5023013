#include "VunKit/Views/AppIdentity.h"

using namespace Qt::StringLiterals;

namespace {

const QList<AppIdentity>& identities()
{
    using T = AppIdentity::Texture;
    static const QList<AppIdentity> list {
        { u"Tavio"_s, QColor(152, 185, 41), T::notch },
        { u"Odrin"_s, QColor(241, 87, 34), T::notebook },
        { u"Quennel"_s, QColor(157, 107, 216), T::blueprint },
        { u"Elvane"_s, QColor(200, 65, 212), T::filmStrip },
        { u"Garno"_s, QColor(31, 113, 198), T::ledger },
        { u"Marjolet"_s, QColor(224, 160, 42), T::dots },
        { u"Nyra"_s, QColor(224, 71, 142), T::bubbles },
        { u"Pombo"_s, QColor(194, 16, 63), T::morph },
    };
    return list;
}

} // namespace

const AppIdentity& AppIdentity::tavio()
{
    return identities()[0];
}
const AppIdentity& AppIdentity::odrin()
{
    return identities()[1];
}
const AppIdentity& AppIdentity::quennel()
{
    return identities()[2];
}
const AppIdentity& AppIdentity::elvane()
{
    return identities()[3];
}
const AppIdentity& AppIdentity::garno()
{
    return identities()[4];
}
const AppIdentity& AppIdentity::marjolet()
{
    return identities()[5];
}
const AppIdentity& AppIdentity::nyra()
{
    return identities()[6];
}
const AppIdentity& AppIdentity::pombo()
{
    return identities()[7];
}
const QList<AppIdentity>& AppIdentity::all()
{
    return identities();
}

QList<AppIdentity::Texture> AppIdentity::allTextures()
{
    using T = Texture;
    return { T::notch, T::notebook, T::blueprint, T::filmStrip, T::dots, T::ledger, T::bubbles,
        T::morph };
}

QString toString(AppIdentity::Texture texture)
{
    using T = AppIdentity::Texture;
    switch (texture) {
    case T::notch:
        return u"notch"_s;
    case T::notebook:
        return u"notebook"_s;
    case T::blueprint:
        return u"blueprint"_s;
    case T::filmStrip:
        return u"filmStrip"_s;
    case T::dots:
        return u"dots"_s;
    case T::ledger:
        return u"ledger"_s;
    case T::bubbles:
        return u"bubbles"_s;
    case T::morph:
        return u"morph"_s;
    }
    return {};
}

template<> std::optional<AppIdentity::Texture> fromString<AppIdentity::Texture>(const QString& raw)
{
    for (const auto texture : AppIdentity::allTextures()) {
        if (toString(texture) == raw)
            return texture;
    }
    return {};
}
