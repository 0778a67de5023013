#include "VunKit/Views/AppSidebar.h"

#include "VunKit/Views/AppSidebarFooter.h"
#include "VunKit/Views/AppSidebarHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

AppSidebar::AppSidebar(const AppIdentity& identity, QWidget* sidebar, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    QPalette tint = palette();
    tint.setColor(QPalette::Highlight, identity.accent);
    setPalette(tint);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppSidebarHeader(identity, this));
    column->addWidget(sidebar, 1);
    column->addWidget(new AppSidebarFooter(identity, this));
}

AppSidebarRow::AppSidebarRow(
    const AppIdentity& identity, const QString& text, bool selected, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_label(new QLabel(text, this))
    , m_selected(selected)
{
    setObjectName(QStringLiteral("sidebarRow"));
    m_label->setObjectName(QStringLiteral("rowText"));
    m_label->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    // The capsule is inset 10 points; the text sits inside it.
    row->setContentsMargins(18, 5, 18, 5);
    row->addWidget(m_label);
    restyle();
}

void AppSidebarRow::setSelected(bool selected)
{
    m_selected = selected;
    restyle();
    update();
}

void AppSidebarRow::restyle()
{
    QPalette colours = palette();
    if (m_selected)
        colours.setColor(QPalette::WindowText, m_identity.accent);
    m_label->setPalette(m_selected ? colours : palette());
    QFont weight = font();
    if (m_selected)
        weight.setWeight(QFont::DemiBold);
    m_label->setFont(weight);
}

void AppSidebarRow::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_identity.accent;
    fill.setAlphaF(0.22f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(10, 0, -10, 0), 8, 8);
    painter.fillPath(path, fill);
}
