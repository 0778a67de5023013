/*
 * Makes the labels, flat buttons and text lines the summary cards are built from. The makers all
 * pass through style, so font and colour are set in one place, and they return widgets without a
 * parent: the caller's layout must take them.
 */
#include "Tavio/Summaries/CardStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Cuts its text while painting, so each new width gives a new cut and the stored text is never
// changed. The text is drawn as plain characters, so markup in it would show as written.
class OneLineLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // Any width will do: the text is cut to what the layout gives.
    QSize minimumSizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(u'…'), QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

namespace CardStyle {

QColor secondary()
{
    QColor colour(Qt::white);
    colour.setAlphaF(0.6);
    return colour;
}

// Starts from the widget's own font and palette, so family and other roles are kept. Labels draw
// with WindowText and buttons with ButtonText, hence both.
void style(QWidget& widget, int pixels, bool semibold, const QColor& colour)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    widget.setFont(font);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

QLabel* label(const QString& text, int pixels, bool semibold, const QColor& colour)
{
    auto* made = new QLabel(text);
    style(*made, pixels, semibold, colour);
    return made;
}

QLabel* oneLine(const QString& text, int pixels, bool semibold, const QColor& colour)
{
    auto* made = new OneLineLabel(text);
    style(*made, pixels, semibold, colour);
    return made;
}

QPushButton* plainButton(const QString& text, int pixels, bool semibold, const QColor& colour)
{
    auto* made = new QPushButton(text);
    made->setFlat(true);
    style(*made, pixels, semibold, colour);
    return made;
}

// Without a run there is no run line. Only two or more successes take the plural: (1, 0) gives
// "Ruddo : 1 réussi" and (0, 2) gives "Ruddo : 0 réussi, 2 en échec".
QStringList runsAndReleases(int runsOK, int runsFailed, const QStringList& releases)
{
    QStringList lines;
    if (runsOK + runsFailed >= 1) {
        QString runs = u"Ruddo : "_s + QString::number(runsOK) + u" réussi"_s
            + (runsOK >= 2 ? u"s"_s : QString());
        if (runsFailed >= 1)
            runs += u", "_s + QString::number(runsFailed) + u" en échec"_s;
        lines.append(runs);
    }
    for (const QString& release : releases)
        lines.append(u"Publiée : "_s + release);
    return lines;
}

} // namespace CardStyle
