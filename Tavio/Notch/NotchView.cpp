#include "Tavio/Notch/NotchView.h"

#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/AvatarView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

NotchView::NotchView(
    Assistant& assistant, ScriptRunner& scripts, NotchGeometry geo, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_scripts(scripts)
    , m_geo(std::move(geo))
{
    setObjectName(QStringLiteral("notch"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("notchContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top strip: the status slot, room, then the face, exactly as tall as the bar.
    auto* strip = new QWidget(m_content);
    strip->setObjectName(QStringLiteral("notchStrip"));
    strip->setFixedHeight(qRound(m_geo.barHeight));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_leftEar = new QWidget(strip);
    m_leftEar->setObjectName(QStringLiteral("leftEar"));
    m_leftEar->setFixedWidth(int(sideWidth));
    auto* ear = new QHBoxLayout(m_leftEar);
    ear->setContentsMargins(0, 0, 0, 0);
    ear->setAlignment(Qt::AlignCenter);
    row->addWidget(m_leftEar);
    row->addStretch(1);

    m_faceArea = new QWidget(strip);
    m_faceArea->setObjectName(QStringLiteral("faceArea"));
    m_faceArea->setFixedSize(int(sideWidth), qRound(m_geo.barHeight));
    m_faceArea->setToolTip(faceHelp());
    m_faceArea->installEventFilter(this);
    auto* faceBox = new QHBoxLayout(m_faceArea);
    faceBox->setContentsMargins(0, 0, 0, 0);
    const double scale = std::max((m_geo.barHeight - 8) / AvatarView::faceHeight, 0.16);
    m_face = new AvatarView(assistant.mood(), scale, assistant.mouthOpen(), m_faceArea);
    m_face->setObjectName(QStringLiteral("face"));
    // The whole frame is the face's hit area.
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    faceBox->addWidget(m_face, 0, Qt::AlignCenter);
    row->addWidget(m_faceArea);
    column->addWidget(strip);

    m_expandedSlot = new QWidget(m_content);
    m_expandedSlot->setObjectName(QStringLiteral("expandedSlot"));
    new QVBoxLayout(m_expandedSlot);
    m_expandedSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_expandedSlot);
    m_glanceSlot = new QWidget(m_content);
    m_glanceSlot->setObjectName(QStringLiteral("glanceSlot"));
    new QVBoxLayout(m_glanceSlot);
    m_glanceSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_glanceSlot);
    column->addStretch(1);

    connect(
        &assistant, &Assistant::moodChanged, this, [this] { m_face->setMood(m_assistant.mood()); });
    connect(&assistant, &Assistant::mouthOpenChanged, this,
        [this] { m_face->setMouthOpen(m_assistant.mouthOpen()); });
    connect(&assistant, &Assistant::expandedChanged, this, &NotchView::relayout);
    connect(&assistant, &Assistant::glanceChanged, this, &NotchView::relayout);
    connect(&assistant, &Assistant::notchHeightChanged, this, &NotchView::relayout);
    relayout();
}

QString NotchView::faceHelp()
{
    return QStringLiteral("Ouvrir le lanceur (Alt+Espace)");
}

QSizeF NotchView::shapeSize(
    const NotchGeometry& geo, bool expanded, bool glance, double notchHeight)
{
    const double width = geo.notchWidth + 2 * sideWidth;
    if (expanded)
        return QSizeF(std::max(width, expandedWidth),
            geo.barHeight + std::clamp(notchHeight, leastContentHeight, mostContentHeight));
    if (glance)
        return QSizeF(std::max(width, glanceWidth), geo.barHeight + glanceHeight);
    return QSizeF(width, geo.barHeight);
}

double NotchView::lowerRadius(bool expanded)
{
    return expanded ? expandedRadius : collapsedRadius;
}

QRectF NotchView::shapeRect() const
{
    const bool expanded = m_assistant.expanded();
    const QSizeF size = shapeSize(
        m_geo, expanded, !expanded && m_assistant.glance().has_value(), m_assistant.notchHeight());
    // Hanging from the top edge, centred, whatever room the panel gives.
    return QRectF(std::round((width() - size.width()) / 2), 0, size.width(), size.height());
}

QPainterPath NotchView::shape() const
{
    // Square at the top, where it meets the screen's edge; rounded below.
    const QRectF r = shapeRect();
    const double radius = std::min(lowerRadius(m_assistant.expanded()), r.height() / 2);
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(
        QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.closeSubpath();
    return path;
}

void NotchView::relayout()
{
    const bool expanded = m_assistant.expanded();
    const bool glance = !expanded && m_assistant.glance().has_value();
    const QRectF rect = shapeRect();
    m_expandedSlot->setVisible(expanded);
    m_glanceSlot->setVisible(glance);
    m_content->setGeometry(rect.toRect());
    if (rect != m_shapeRect) {
        m_shapeRect = rect;
        update();
        Q_EMIT shapeChanged();
    }
}

void NotchView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void NotchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(), Qt::black);
}

void NotchView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_assistant.hover(true);
}

void NotchView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_assistant.hover(false);
}

bool NotchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_faceArea && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton
            && m_faceArea->rect().contains(mouse->position().toPoint())) {
            // A copy: the action may rebuild what holds it.
            const std::function<void()> tap = m_assistant.onFaceTap;
            if (tap)
                tap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
