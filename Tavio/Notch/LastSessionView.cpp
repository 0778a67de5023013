/*
 * Lays out one finished session as a caption above three columns of totals. Everything is computed
 * in the constructor and nothing updates later, so another session needs another view.
 */
#include "Tavio/Notch/LastSessionView.h"

#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Notch/TotalsColumn.h"
#include "Time/TimeReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LastSessionView::LastSessionView(
    const Session& session, const QList<ThemeRule>& themes, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"lastSession"_s);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(NotchText::label(u"DERNIÈRE SESSION · "_s + human(session.trackedSeconds()),
        10, QFont::DemiBold, NotchColors::white(0.55), u"lastCaption"_s, this));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    // Equal stretch shares the width between the two columns; top alignment keeps a shorter one
    // level with its neighbour.
    columns->addWidget(new TotalsColumn(u"Par catégorie"_s, session.byCategory(leastSeconds), this),
        1, Qt::AlignTop);
    columns->addWidget(
        new TotalsColumn(u"Par thème"_s, session.byTheme(themes, leastSeconds), this), 1,
        Qt::AlignTop);
    stack->addLayout(columns);

    QList<Block> items = session.byItem(leastSeconds);
    // Keeps the head of the list, so byItem() has to give the longest first: of seven items the
    // first four stay.
    if (items.size() > shownItems)
        items.resize(shownItems);
    stack->addWidget(new TotalsColumn(u"Pages et fichiers"_s, items, this));
}
