#include "Tavio/Shell/MenuBarController.h"

#include "Tavio/Assistant/Assistant.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Trays on this desktop do not tint template images, and their panels are dark or light: the
// face is drawn light inside a dark outline, so that it reads on either.
const QColor faceColor(0xF2, 0xF2, 0xF2);
const QColor outlineColor(0x1A, 0x1A, 0x1A, 0xD8);
const QColor badgeText(0x20, 0x20, 0x20);
// Of the face's box units: how far the outline reaches out of each shape.
constexpr qreal outlineWidth = 0.7;

// A title as a menu shows it: "&" stays a character, and a tab would start the key column.
QString menuText(const MenuRow& row)
{
    QString text = row.title;
    text.replace(u'&', u"&&"_s).replace(u'\t', u' ');
    if (!row.shortcut.isEmpty())
        text += u'\t' + row.shortcut;
    return text;
}

// The face in its 18 x 14 box, top-left origin: two rounded eyes and a smiling arc, in the
// colour given, the strokes grown by spread on each side.
void drawFaceIn(QPainter& painter, const QColor& colour, qreal spread)
{
    painter.setPen(spread > 0 ? QPen(colour, 2 * spread) : QPen(Qt::NoPen));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(3.5, 1.0, 3.6, 6.8), 1.6, 1.6);
    painter.drawRoundedRect(QRectF(10.9, 1.0, 3.6, 6.8), 1.6, 1.6);
    // From 20 to 160 degrees below the centre (9, 9), radius 3.
    QPainterPath mouth;
    const QRectF circle(6, 6, 6, 6);
    mouth.arcMoveTo(circle, -20);
    mouth.arcTo(circle, -20, -140);
    QPen pen(colour, 1.6 + 2 * spread);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mouth);
}

void drawFace(QPainter& painter)
{
    drawFaceIn(painter, outlineColor, outlineWidth);
    drawFaceIn(painter, faceColor, 0);
}

} // namespace

MenuBarController::MenuBarController(
    MenuModel::Services services, QObject* parent, std::function<bool()> trayAvailable)
    : QObject(parent)
    , m_assistant(services.assistant)
    , m_clock(services.clock)
    , m_model(std::move(services))
    , m_trayAvailable(std::move(trayAvailable))
{
    if (m_trayAvailable()) {
        showTray();
        return;
    }
    m_trayRetry.setInterval(trayRetryMs);
    connect(&m_trayRetry, &QTimer::timeout, this, &MenuBarController::onTrayRetry);
    m_trayRetry.start();
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::showTray()
{
    m_menu = std::make_unique<QMenu>();
    m_menu->setToolTipsVisible(true);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarController::rebuild);
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setToolTip(u"Tavio"_s);
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &MenuBarController::onActivated);
    connect(
        &m_assistant.notices(), &Notices::inboxChanged, this, &MenuBarController::onInboxChanged);
    onInboxChanged();
    m_tray->show();
}

void MenuBarController::onTrayRetry()
{
    if (m_trayAvailable()) {
        m_trayRetry.stop();
        showTray();
    } else if (++m_retries >= trayRetries) {
        m_trayRetry.stop();
    }
}

void MenuBarController::rebuild()
{
    if (m_menu)
        fill(*m_menu, m_model.rows());
}

void MenuBarController::fill(QMenu& menu, const QList<MenuRow>& rows)
{
    // Submenus made by an earlier fill are children of the menu; clear() leaves them.
    const QList<QMenu*> submenus = menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menu.clear();
    qDeleteAll(submenus);
    for (const MenuRow& row : rows) {
        if (row.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action;
        if (!row.children.isEmpty()) {
            auto* submenu = new QMenu(&menu);
            submenu->setTitle(menuText(row));
            submenu->setToolTipsVisible(true);
            fill(*submenu, row.children);
            action = menu.addMenu(submenu);
        } else {
            action = menu.addAction(menuText(row));
            if (row.action)
                connect(action, &QAction::triggered, action, [run = row.action] { run(); });
        }
        action->setEnabled(row.enabled);
        if (row.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!row.keys.isEmpty())
            action->setShortcut(row.keys);
        // Tool tips hold copied text: shown as written, never read as markup.
        if (!row.toolTip.isEmpty())
            action->setToolTip(Qt::convertFromPlainText(row.toolTip, Qt::WhiteSpacePre));
    }
}

QImage MenuBarController::faceImage(int unread, int side, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = side;
    if (unread < 1) {
        // The face alone, 90% of the width, centred.
        const qreal scale = s * 0.9 / 18;
        painter.translate((s - 18 * scale) / 2, (s - 14 * scale) / 2);
        painter.scale(scale, scale);
        drawFace(painter);
        return image;
    }
    // The face smaller at the top, the count under it: side by side would not fit a square.
    painter.save();
    const qreal scale = s * 0.46 / 14;
    painter.translate((s - 18 * scale) / 2, s * 0.02);
    painter.scale(scale, scale);
    drawFace(painter);
    painter.restore();

    const QString digits = QString::number(unread);
    const qreal height = s * 0.48;
    QFont font(u"DejaVu Sans"_s);
    font.setBold(true);
    font.setPixelSize(qMax(4, qRound(height * 0.82)));
    // Wider counts take the whole width, then a smaller font.
    qreal width = qMax(height, QFontMetricsF(font).horizontalAdvance(digits) + height * 0.45);
    while (width > s && font.pixelSize() > 4) {
        font.setPixelSize(font.pixelSize() - 1);
        width = qMax(height, QFontMetricsF(font).horizontalAdvance(digits) + height * 0.3);
    }
    width = qMin(width, s);
    const QRectF badge((s - width) / 2, s - height, width, height);
    const qreal outline = qMax(1.0, s / 22);
    painter.setPen(QPen(outlineColor, outline));
    painter.setBrush(faceColor);
    const QRectF inner = badge.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setFont(font);
    painter.setPen(badgeText);
    painter.drawText(badge, Qt::AlignCenter, digits);
    return image;
}

QIcon MenuBarController::faceIcon(int unread)
{
    QIcon icon;
    for (const int side : iconSizes)
        icon.addPixmap(QPixmap::fromImage(faceImage(unread, side)));
    return icon;
}

void MenuBarController::onInboxChanged()
{
    const int count = m_assistant.notices().inbox().unreadCount(m_clock);
    if (count == m_count)
        return;
    m_count = count;
    m_tray->setIcon(faceIcon(count));
    Q_EMIT iconChanged(count);
}

void MenuBarController::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A click opens the menu, as the right button does.
    if (reason == QSystemTrayIcon::Trigger && m_menu && !m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}
