#include "VunKit/Views/AppBackdrop.h"

#include "VunKit/Views/AppTexture.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

AppBackdrop::AppBackdrop(
    const AppIdentity& identity, const QColor& background, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_background(background)
    , m_texture(new AppTexture(identity, this))
    , m_strip(new QWidget(this))
    , m_content(content)
{
    setObjectName(QStringLiteral("backdrop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);

    m_strip->setObjectName(QStringLiteral("accentStrip"));
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_strip->setAutoFillBackground(true);
    QPalette strip = m_strip->palette();
    strip.setColor(QPalette::Window, identity.accent);
    m_strip->setPalette(strip);

    m_texture->lower();
    m_strip->raise();
}

void AppBackdrop::setReduceTransparency(bool on)
{
    m_texture->setReduceTransparency(on);
    m_texture->setVisible(!on);
}

void AppBackdrop::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_background);
}

void AppBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_texture->setGeometry(rect());
    m_strip->setGeometry(0, 0, width(), 8);
    m_texture->lower();
    m_strip->raise();
}
