#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// A family application's look: display name, accent colour and background texture.
struct AppIdentity {
    enum class Texture { notch, notebook, blueprint, filmStrip, dots, ledger, bubbles, morph };

    QString name;
    QColor accent;
    Texture texture;

    static const AppIdentity& tavio();
    static const AppIdentity& odrin();
    static const AppIdentity& quennel();
    static const AppIdentity& elvane();
    static const AppIdentity& garno();
    static const AppIdentity& marjolet();
    static const AppIdentity& nyra();
    static const AppIdentity& pombo();
    // The eight, Tavio first.
    static const QList<AppIdentity>& all();
    static QList<Texture> allTextures();

    bool operator==(const AppIdentity& other) const = default;
};

// The texture's raw value, its case name ("filmStrip").
QString toString(AppIdentity::Texture texture);
template<> std::optional<AppIdentity::Texture> fromString<AppIdentity::Texture>(const QString& raw);

// The maker's web site, shown in every sidebar footer.
namespace VunSite {
inline const QString domain = QStringLiteral("vun.fr");
inline const QString address = QStringLiteral("https://vun.fr/");
} // namespace VunSite
