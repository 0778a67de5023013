/*
 * Shows the pins as capsules inside a scroll area without visible bars. The constructor builds the
 * fixed frame once, then rebuild() refills the strip there and on each linksChanged. Opening and
 * unpinning go through Pins, whose signal brings the row up to date.
 */
#include "Tavio/Notch/PinnedLinksRow.h"

#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Support/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>

using namespace Qt::StringLiterals;

PinnedLinksRow::PinnedLinksRow(Pins& pins, PinServices services, QWidget* parent)
    : QWidget(parent)
    , m_pins(pins)
    , m_services(std::move(services))
{
    setObjectName(u"pinnedLinksRow"_s);
    auto* column = new QHBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"pinnedLinksScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip grow to the viewport when the capsules are narrower, so the trailing stretch
    // can keep them to the left.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_strip = new QWidget();
    m_strip->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    // The strip was created without a parent; the scroll area owns it from here on.
    scroll->setWidget(m_strip);
    column->addWidget(scroll);
    connect(&pins, &Pins::linksChanged, this, &PinnedLinksRow::rebuild);
    rebuild();
}

void PinnedLinksRow::rebuild()
{
    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion is deferred because the change may come from a handler of this very
            // capsule. Hiding it at once keeps old and new from showing together until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<QuickLink>& links = m_pins.links();
    setVisible(!links.isEmpty());
    // Stays 0 without links, when the row is hidden as well.
    int height = 0;
    for (const QuickLink& link : links) {
        auto* pill = new Pill(link.name, m_strip);
        pill->setObjectName(u"pinnedLink"_s);
        pill->setProperty("url", link.url);
        pill->setIcon(Symbols::icon(u"pin.fill"_s, NotchColors::white(0.96)));
        pill->setToolTip(link.url);
        pill->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each handler holds its own copy of the link, as the list may change while the capsule
        // lives. The captured pill is the signal's sender, so it exists whenever the handler runs.
        connect(pill, &QPushButton::clicked, this, [this, link] { m_pins.open(link, m_services); });
        connect(pill, &QWidget::customContextMenuRequested, this,
            [this, link, pill](const QPoint& at) { showMenu(link, pill, at); });
        m_row->addWidget(pill, 0, Qt::AlignVCenter);
        height = std::max(height, pill->sizeHint().height());
    }
    m_row->addStretch(1);
    // The strip scrolls sideways only: the row is as high as its capsules.
    setFixedHeight(height);
}

// popup() returns at once, so the menu outlives this call: it is on the heap, deletes itself on
// closing, and its action keeps a copy of the link. The position arrives in the button's
// coordinates and is mapped to the screen's.
void PinnedLinksRow::showMenu(const QuickLink& link, QWidget* button, const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(u"pinnedLinkMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* unpin = menu->addAction(u"Retirer de l’encoche"_s);
    connect(
        unpin, &QAction::triggered, this, [this, link] { m_pins.unpin(link, m_services.beep); });
    menu->popup(button->mapToGlobal(at));
}
