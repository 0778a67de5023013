#include "VunKit/Views/AppSidebarFooter.h"

#include "VunKit/Views/AppBundle.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

QString AppSidebarFooter::version()
{
    // The program carries its build's version wherever it runs from.
    return AppBundle::projectVersion();
}

AppSidebarFooter::AppSidebarFooter(const AppIdentity& identity, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarFooter"));
    QFont caption = font();
    caption.setPixelSize(10);
    setFont(caption);
    QPalette secondary = palette();
    const QColor grey = secondary.color(QPalette::PlaceholderText);
    secondary.setColor(QPalette::WindowText, grey);
    secondary.setColor(QPalette::Link, grey);
    setPalette(secondary);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(4);

    const QString shown = version();
    auto* name = new QLabel(identity.name + u' ' + shown, this);
    name->setObjectName(QStringLiteral("version"));
    name->setTextFormat(Qt::PlainText);
    name->setAccessibleName(identity.name + u", version "_s + shown);
    row->addWidget(name, 0, Qt::AlignVCenter);

    auto* dot = new QLabel(u"·"_s, this);
    dot->setObjectName(QStringLiteral("dot"));
    row->addWidget(dot, 0, Qt::AlignVCenter);

    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("link"));
    link->setTextFormat(Qt::RichText);
    link->setText(u"<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>"_s.arg(
        VunSite::address, grey.name(QColor::HexArgb), VunSite::domain));
    link->setOpenExternalLinks(true);
    link->setAccessibleName(VunSite::domain);
    link->setAccessibleDescription(u"Ouvre "_s + VunSite::domain + u" dans le navigateur"_s);
    row->addWidget(link, 0, Qt::AlignVCenter);
    row->addStretch(1);
}
