#include "Tavio/Summaries/ConcentrationRow.h"

#include "Base/Clock.h"
#include "Summaries/Concentration.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/Pill.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// wraps: the text takes the room left and goes on to a second line when the row is narrower
// than it all.
QLabel* label(
    const QString& text, int pixels, bool semibold, const QColor& colour, bool wraps = false)
{
    auto* made = new QLabel(text);
    if (wraps) {
        made->setWordWrap(true);
        made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QFont font = made->font();
    font.setPixelSize(pixels);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

QColor secondary()
{
    QColor colour(Qt::white);
    colour.setAlphaF(0.6);
    return colour;
}

} // namespace

ConcentrationRow::ConcentrationRow(Assistant& assistant, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ConcentrationRow::refreshCountdown);
    connect(&m_assistant.availability(), &Availability::concentrationChanged, this,
        &ConcentrationRow::rebuild);
    rebuild();
}

void ConcentrationRow::add(QWidget* widget, Qt::Alignment alignment, int stretch)
{
    m_layout->addWidget(widget, stretch, alignment);
    // Shown at once, not at the next turn of the event loop, when the row is on screen.
    widget->show();
}

void ConcentrationRow::rebuild()
{
    Layouts::clear(*m_layout);
    m_countdown = nullptr;
    add(label(u"Concentration"_s, 13, true, Qt::white), Qt::AlignVCenter);

    // The shape follows whether an end is set, not whether it has come: "0:00" until the
    // assistant clears it.
    if (!m_assistant.availability().concentration().until) {
        m_tick.stop();
        add(label(u"les cartes attendent, les urgences passent"_s, 12, false, secondary(), true),
            Qt::AlignVCenter, 1);
        for (const int minutes : Concentration::choices()) {
            auto* choice = new Pill(u"%1 min"_s.arg(minutes));
            connect(choice, &Pill::clicked, this,
                [this, minutes] { m_assistant.availability().startConcentration(minutes); });
            add(choice, Qt::AlignVCenter);
        }
        return;
    }

    m_countdown = label(QString(), 12, true, amber);
    // As wide as its widest text, so that the row does not jitter as the digits change (Qt 6.4
    // has no switch for tabular digits; the session's fonts draw them so already).
    const QFontMetrics metrics(m_countdown->font());
    int widest = 0;
    for (const QChar digit : u"0123456789"_s)
        widest = std::max(widest, metrics.horizontalAdvance(digit));
    m_countdown->setMinimumWidth(4 * widest + metrics.horizontalAdvance(u':'));
    m_countdown->setObjectName(u"countdown"_s);
    add(m_countdown, Qt::AlignVCenter);
    add(label(u"seules les urgences passent"_s, 12, false, secondary(), true), Qt::AlignVCenter, 1);
    auto* stop = new Pill(u"Arrêter"_s);
    connect(stop, &Pill::clicked, this, [this] { m_assistant.availability().stopConcentration(); });
    add(stop, Qt::AlignVCenter);
    refreshCountdown();
    if (isVisible())
        m_tick.start();
}

void ConcentrationRow::refreshCountdown()
{
    if (!m_countdown)
        return;
    const Concentration period { m_assistant.availability().concentration().until };
    m_countdown->setText(
        period.countdown(m_assistant.scheduler().clock().now()).value_or(u"0:00"_s));
}

QString ConcentrationRow::countdownText() const
{
    return m_countdown ? m_countdown->text() : QString();
}

void ConcentrationRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshCountdown();
    if (m_countdown)
        m_tick.start();
}

void ConcentrationRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}
