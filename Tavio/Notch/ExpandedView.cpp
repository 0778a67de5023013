/*
 * Lays out a column of header, scrolling body and error line, and tells the assistant how tall the
 * whole is. A tab choice goes through setShowDay, which stores it, then has showBody replace the
 * body widget, so nothing held in a tab's widgets outlives a switch. A layout change inside the
 * body reaches eventFilter, which asks for a measure on a later turn. measure fixes the scroll
 * area's height and passes the total to Assistant::setNotchHeight.
 */
#include "Tavio/Notch/ExpandedView.h"

#include "Base/Defaults.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchView.h"
#include "Time/TimeReport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int padTop = 8;
constexpr int padBottom = 14;
constexpr int padSide = 20;
constexpr int spacing = 12;

// Works on a copy of the widget's own palette, so the other roles stay as they were. Both text
// roles are set, which lets one helper serve labels and buttons.
void colour(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QPushButton* tab(const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

ExpandedView::ExpandedView(Assistant& assistant, Defaults& defaults, Clock& clock,
    NowList::Models models, std::function<void()> seeAll, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_models(models)
    , m_seeAll(std::move(seeAll))
    , m_showDay(defaults.boolean(dayShownKey).value_or(false))
{
    setObjectName(u"expandedView"_s);
    colour(this, NotchColors::white(0.96));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padSide, padTop, padSide, padBottom);
    column->setSpacing(spacing);

    m_header = new QWidget(this);
    m_header->setObjectName(u"expandedHeader"_s);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(16);
    m_tabNow = tab(u"Maintenant"_s, u"tabNow"_s, m_header);
    m_tabDay = tab(u"Ma journée"_s, u"tabDay"_s, m_header);
    connect(m_tabNow, &QPushButton::clicked, this, [this] { setShowDay(false); });
    connect(m_tabDay, &QPushButton::clicked, this, [this] { setShowDay(true); });
    header->addWidget(m_tabNow);
    header->addWidget(m_tabDay);
    header->addStretch(1);
    m_headerClock = new QLabel(m_header);
    m_headerClock->setObjectName(u"headerClock"_s);
    QFont digits = m_headerClock->font();
    digits.setPixelSize(12);
    digits.setWeight(QFont::DemiBold);
    m_headerClock->setFont(digits);
    header->addWidget(m_headerClock);
    column->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"expandedBody"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns on the body's background filling, so the sheet makes the area
    // and its content transparent and the notch's own colour stays visible behind the text.
    m_scroll->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    column->addWidget(m_scroll);

    m_error = new QLabel(this);
    m_error->setObjectName(u"saveError"_s);
    m_error->setWordWrap(true);
    QFont small = m_error->font();
    small.setPixelSize(11);
    m_error->setFont(small);
    colour(m_error, NotchColors::warmRed);
    column->addWidget(m_error);

    // When the default is changed elsewhere, the stored value is already the new one, so
    // setShowDay writes nothing back and only swaps the body.
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == dayShownKey)
            setShowDay(m_defaults.boolean(dayShownKey).value_or(false));
    });
    connect(&assistant.timer(), &WorkTimer::elapsedChanged, this, &ExpandedView::refreshClock);
    connect(&assistant.timer(), &WorkTimer::isHeldChanged, this, &ExpandedView::refreshClock);
    connect(&assistant.timer(), &WorkTimer::lastChanged, this, &ExpandedView::refreshClock);
    // Starting a session changes no field of its own; the mood and the title follow it.
    connect(&assistant, &Assistant::moodChanged, this, &ExpandedView::refreshClock);
    connect(&assistant.timer(), &WorkTimer::currentTitleChanged, this, &ExpandedView::refreshClock);
    connect(&assistant, &Assistant::saveErrorChanged, this, &ExpandedView::refreshError);

    // showBody comes last because it measures, and measure needs the error label's visibility
    // settled.
    refreshTabs();
    refreshClock();
    refreshError();
    showBody();
}

ExpandedView::~ExpandedView() = default;

void ExpandedView::setShowDay(bool show)
{
    // The comparison is with the stored value, not m_showDay: the two differ when the change came
    // from the default itself. A missing value counts as false, so choosing "Maintenant" before
    // anything was stored writes nothing.
    if (m_defaults.boolean(dayShownKey).value_or(false) != show)
        m_defaults.set(dayShownKey, show);
    // Should set() signal the change at once, the nested call has already switched the body, and
    // the outer one stops here instead of building it twice.
    if (show == m_showDay)
        return;
    // Set before the two calls below, which both read it.
    m_showDay = show;
    refreshTabs();
    showBody();
}

// With the list in view the services are only kept; the next switch to the day tab hands them
// over.
void ExpandedView::setDayServices(DayTabServices services)
{
    m_day = std::move(services);
    if (m_showDay)
        showBody();
}

DayTab* ExpandedView::dayTab() const
{
    // The cast on the one body pointer tells which tab is built, so there is no second pointer to
    // keep in step.
    return qobject_cast<DayTab*>(m_bodyWidget);
}

NowList* ExpandedView::nowList() const
{
    return qobject_cast<NowList*>(m_bodyWidget);
}

void ExpandedView::showBody()
{
    // takeWidget gives the old body back to us; setWidget alone would delete it on the spot. The
    // list's own callback can lead here through setShowDay, so the old body must live until that
    // call has returned, hence deleteLater.
    QWidget* old = m_scroll->takeWidget();
    if (old)
        old->deleteLater();
    if (m_showDay) {
        m_bodyWidget = new DayTab(m_assistant, m_defaults, m_clock, m_models, m_day);
    } else {
        m_bodyWidget
            = new NowList(m_assistant, m_clock, m_models, m_seeAll, [this] { setShowDay(true); });
    }
    m_bodyWidget->installEventFilter(this);
    m_scroll->setWidget(m_bodyWidget);
    // Measured directly, not on a later turn, so the height follows the new body at once.
    measure();
}

void ExpandedView::refreshTabs()
{
    for (QPushButton* button : { m_tabNow, m_tabDay }) {
        // True for the one button that matches the choice: with m_showDay false, "Maintenant"
        // gives false == false and is on, "Ma journée" gives true == false and is off.
        const bool on = (button == m_tabDay) == m_showDay;
        button->setChecked(on);
        QFont font = button->font();
        font.setPixelSize(12);
        font.setWeight(on ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
        const QColor ink = NotchColors::white(on ? 0.96 : 0.55);
        // HexArgb carries the opacity into the sheet; the default colour name drops the alpha, and
        // both tabs would look equally bright.
        button->setStyleSheet(
            u"QPushButton { border: none; background: transparent; color: %1; }"_s.arg(
                ink.name(QColor::HexArgb)));
        button->setAccessibleDescription(on ? u"sélectionné"_s : QString());
    }
}

void ExpandedView::refreshClock()
{
    const bool running = m_assistant.timer().tracker().session().has_value();
    m_headerClock->setVisible(running);
    if (!running)
        return;
    m_headerClock->setText(clock(m_assistant.timer().elapsed()));
    colour(m_headerClock,
        m_assistant.timer().isHeld() ? NotchColors::white(0.55) : NotchColors::violet);
}

void ExpandedView::refreshError()
{
    const std::optional<QString>& error = m_assistant.saveError();
    m_error->setText(error.value_or(QString()));
    // Hidden, the label takes no room in the column, and measure leaves it out.
    m_error->setVisible(error.has_value());
    measureLater();
}

bool ExpandedView::eventFilter(QObject* watched, QEvent* event)
{
    // A replaced body may still send events until it is deleted; comparing with m_bodyWidget
    // ignores them. The event is passed on in each case.
    if (watched == m_bodyWidget && event->type() == QEvent::LayoutRequest)
        measureLater();
    return QWidget::eventFilter(watched, event);
}

void ExpandedView::measureLater()
{
    m_measure.request();
}

void ExpandedView::measure()
{
    m_measure.done();
    int rest = padTop + m_header->sizeHint().height() + spacing + padBottom;
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // window is not shown yet, and the error would be missing from the height.
    if (!m_error->isHidden()) {
        const int width = std::max(this->width() - 2 * padSide, 200);
        rest += spacing + m_error->heightForWidth(width);
    }
    // Wrapped text grows taller as the body gets narrower: measured at the width it has.
    int content = 0;
    if (m_bodyWidget) {
        const int width = std::max(this->width() - 2 * padSide, 200);
        content = m_bodyWidget->hasHeightForWidth() ? m_bodyWidget->heightForWidth(width)
                                                    : m_bodyWidget->sizeHint().height();
        // Qt answers -1 for a widget that has no size to suggest; that must not shrink the total.
        content = std::max(content, 0);
    }
    // The notch shows this much at most: past it the body scrolls, the rest stays in view.
    const int room = std::max(int(NotchView::mostContentHeight) - rest, 0);
    // With a limit of 500 and a rest of 52, room is 448: a body of 600 scrolls inside 448, while
    // the height reported below is the uncut 652.
    m_scroll->setFixedHeight(std::min(content, room));
    const double whole = rest + content;
    // m_measured starts at -1, so the first measure is reported. After that an unchanged height
    // stops here, which also ends the round if the assistant's new height causes another layout.
    if (whole == m_measured)
        return;
    m_measured = whole;
    m_assistant.setNotchHeight(whole);
}
