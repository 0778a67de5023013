#include "Launch/WindowAction.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Row {
    WindowAction action;
    QStringView raw;
    QStringView title;
};

constexpr std::array<Row, 16> rows { {
    { WindowAction::leftHalf, u"leftHalf", u"Moitié gauche" },
    { WindowAction::rightHalf, u"rightHalf", u"Moitié droite" },
    { WindowAction::topHalf, u"topHalf", u"Moitié haut" },
    { WindowAction::bottomHalf, u"bottomHalf", u"Moitié bas" },
    { WindowAction::topLeft, u"topLeft", u"Quart haut-gauche" },
    { WindowAction::topRight, u"topRight", u"Quart haut-droite" },
    { WindowAction::bottomLeft, u"bottomLeft", u"Quart bas-gauche" },
    { WindowAction::bottomRight, u"bottomRight", u"Quart bas-droite" },
    { WindowAction::firstThird, u"firstThird", u"Tiers gauche" },
    { WindowAction::centerThird, u"centerThird", u"Tiers centre" },
    { WindowAction::lastThird, u"lastThird", u"Tiers droite" },
    { WindowAction::firstTwoThirds, u"firstTwoThirds", u"Deux tiers gauche" },
    { WindowAction::lastTwoThirds, u"lastTwoThirds", u"Deux tiers droite" },
    { WindowAction::maximize, u"maximize", u"Maximiser" },
    { WindowAction::center, u"center", u"Centrer" },
    { WindowAction::nextScreen, u"nextScreen", u"Écran suivant" },
} };

const Row& row(WindowAction action)
{
    return rows[size_t(action)];
}

// Origin rounded down, far edges rounded up.
QRect integral(double x, double y, double width, double height)
{
    const double left = std::floor(x);
    const double bottom = std::floor(y);
    const double right = std::ceil(x + width);
    const double top = std::ceil(y + height);
    return QRect(int(left), int(bottom), int(right - left), int(top - bottom));
}

} // namespace

QString toString(WindowAction action)
{
    return row(action).raw.toString();
}

template<> std::optional<WindowAction> fromString<WindowAction>(const QString& raw)
{
    for (const Row& r : rows)
        if (raw == r.raw)
            return r.action;
    return std::nullopt;
}

QString title(WindowAction action)
{
    return row(action).title.toString();
}

QList<WindowAction> allWindowActions()
{
    QList<WindowAction> actions;
    for (const Row& r : rows)
        actions.append(r.action);
    return actions;
}

QRect frame(WindowAction action, const QRect& area, const QRect& current)
{
    const double x = area.x();
    const double y = area.y();
    const double w = area.width();
    const double h = area.height();
    const double midX = x + w / 2;
    const double midY = y + h / 2;
    const double halfW = w * 0.5;
    const double halfH = h * 0.5;
    const double third = w / 3;
    const double twoThirds = (w + w) / 3;

    switch (action) {
    case WindowAction::leftHalf:
        return integral(x, y, halfW, h);
    case WindowAction::rightHalf:
        return integral(midX, y, halfW, h);
    case WindowAction::topHalf:
        return integral(x, midY, w, halfH);
    case WindowAction::bottomHalf:
        return integral(x, y, w, halfH);
    case WindowAction::topLeft:
        return integral(x, midY, halfW, halfH);
    case WindowAction::topRight:
        return integral(midX, midY, halfW, halfH);
    case WindowAction::bottomLeft:
        return integral(x, y, halfW, halfH);
    case WindowAction::bottomRight:
        return integral(midX, y, halfW, halfH);
    case WindowAction::firstThird:
        return integral(x, y, third, h);
    case WindowAction::centerThird:
        return integral(x + third, y, third, h);
    case WindowAction::lastThird:
        return integral(x + twoThirds, y, third, h);
    case WindowAction::firstTwoThirds:
        return integral(x, y, twoThirds, h);
    case WindowAction::lastTwoThirds:
        return integral(x + third, y, twoThirds, h);
    case WindowAction::maximize:
        return integral(x, y, w, h);
    case WindowAction::center: {
        const double width = std::min(w, double(current.width()));
        const double height = std::min(h, double(current.height()));
        return integral(midX - width / 2, midY - height / 2, width, height);
    }
    case WindowAction::nextScreen:
        break;
    }
    return integral(current.x(), current.y(), current.width(), current.height());
}

QRect moved(const QRect& window, const QRect& from, const QRect& to)
{
    // An empty source area would divide by zero: the window then keeps its size and offset.
    const auto scaled = [](double value, int target, int source) {
        return source > 0 ? value * target / source : value;
    };
    const double width
        = std::min(scaled(window.width(), to.width(), from.width()), double(to.width()));
    const double height
        = std::min(scaled(window.height(), to.height(), from.height()), double(to.height()));
    double x = to.x() + scaled(window.x() - from.x(), to.width(), from.width());
    double y = to.y() + scaled(window.y() - from.y(), to.height(), from.height());
    x = std::min(std::max(x, double(to.x())), to.x() + to.width() - width);
    y = std::min(std::max(y, double(to.y())), to.y() + to.height() - height);
    return integral(x, y, width, height);
}

QRect flipped(const QRect& rect, int mainScreenHeight)
{
    return QRect(
        rect.x(), mainScreenHeight - (rect.y() + rect.height()), rect.width(), rect.height());
}
