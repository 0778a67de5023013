/*
 * Builds a title and one row per block, once, in the constructor. Blocks are shown in the order
 * given, without sorting, and an empty list gives a single placeholder line.
 */
#include "Tavio/Notch/TotalsColumn.h"

#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Time/TimeReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TotalsColumn::TotalsColumn(const QString& title, const QList<Block>& blocks, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"totalsColumn"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // Holds the rows together at the top when the column is given more height than they need.
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(NotchText::label(
        title, 11, QFont::DemiBold, NotchColors::white(0.55), u"totalsTitle"_s, this));
    if (blocks.isEmpty())
        stack->addWidget(NotchText::label(u"Moins d'une minute"_s, 12, QFont::Normal,
            NotchColors::white(0.35), u"totalsEmpty"_s, this));
    for (const Block& block : blocks) {
        auto* line = new QWidget(this);
        line->setObjectName(u"totalsRow"_s);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new ElidedLabel(block.label, line);
        label->setObjectName(u"totalsLabel"_s);
        // Font and palette are changed on copies and set back, since font() and palette() give
        // read-only access.
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, NotchColors::white(0.96));
        label->setPalette(palette);
        // The label takes the row's spare width, so the duration sits at the end of the row, at
        // least 8 pixels away.
        row->addWidget(label, 1);
        row->addSpacing(8);
        row->addWidget(NotchText::label(human(block.seconds), 12, QFont::Normal,
            NotchColors::white(0.55), u"totalsTime"_s, line));
        stack->addWidget(line);
    }
}
