#include "VunKit/Views/AppSidebarHeader.h"

#include "VunKit/Views/AppMark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The rounded accent panel behind the icon and name.
class Panel : public QWidget {
public:
    Panel(const QColor& accent, QWidget* parent)
        : QWidget(parent)
        , m_accent(accent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_accent;
        fill.setAlphaF(0.16f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, fill);
    }

private:
    QColor m_accent;
};

} // namespace

AppSidebarHeader::AppSidebarHeader(const AppIdentity& identity, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
{
    setObjectName(QStringLiteral("sidebarHeader"));
    setAccessibleName(identity.name);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 6, 10, 6);
    auto* panel = new Panel(identity.accent, this);
    panel->setObjectName(QStringLiteral("panel"));
    outer->addWidget(panel);

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(30, 30);
    icon->setScaledContents(true);
    const QPixmap pixmap = AppMark::icon(identity.name);
    icon->setPixmap(pixmap.scaled(
        QSize(30, 30) * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* name = new QLabel(identity.name, panel);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setPixelSize(15); // title 3
    font.setBold(true);
    name->setFont(font);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, identity.accent);
    name->setPalette(palette);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);
}
