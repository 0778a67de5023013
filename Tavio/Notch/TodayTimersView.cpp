/*
 * Builds the whole list once, in the constructor: a caption with the total, then one line of
 * labels per session up to shownRows. The rows follow the order of the list as given. Nothing is
 * updated afterwards, so new sessions need a new view.
 */
#include "Tavio/Notch/TodayTimersView.h"

#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Support/Symbols.h"
#include "Time/TimeReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor secondary = NotchColors::white(0.55);
const QColor tertiary = NotchColors::white(0.35);

// Whether the runner has the session's time: the symbol, its help and its spoken label.
QLabel* status(const Session& session, QWidget* parent)
{
    // An unset value counts as not yet received, so it gets the clock symbol.
    const bool received = session.sentToRuddo.value_or(false);
    const QString symbol = received ? u"checkmark.circle"_s : u"clock.arrow.circlepath"_s;
    auto* mark = new QLabel(parent);
    mark->setObjectName(u"todayStatus"_s);
    mark->setProperty("symbol", symbol);
    mark->setPixmap(Symbols::icon(symbol, secondary).pixmap(11, 11));
    mark->setToolTip(received ? u"Temps reçu par Ruddo"_s
                              : u"Sur ton ordinateur : part vers Ruddo dès qu’il répond"_s);
    mark->setAccessibleName(received ? u"Reçu par Ruddo"_s : u"Pas encore envoyé à Ruddo"_s);
    return mark;
}

} // namespace

TodayTimersView::TodayTimersView(const QList<Session>& sessions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"todayTimers"_s);
    if (sessions.isEmpty()) {
        // Without sessions the view gets no layout and hides itself, so a parent layout gives it
        // no room.
        hide();
        return;
    }
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    double total = 0;
    // Sums the sessions past the sixth too: with eight, the caption covers eight and six rows
    // follow.
    for (const Session& session : sessions)
        total += session.trackedSeconds();
    stack->addWidget(NotchText::label(u"AUJOURD’HUI · "_s + human(total), 10, QFont::DemiBold,
        secondary, u"todayCaption"_s, this));

    for (qsizetype i = 0; i < std::min<qsizetype>(sessions.size(), shownRows); ++i) {
        const Session& session = sessions.at(i);
        auto* line = new QWidget(this);
        line->setObjectName(u"todayRow"_s);
        line->setProperty("start", session.start);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(NotchText::label(
            startText(session.start), 11, QFont::Normal, tertiary, u"todayStart"_s, line));
        row->addWidget(NotchText::label(
            session.label(), 12, QFont::Normal, NotchColors::white(0.96), u"todayTitle"_s, line));
        if (session.name && session.projectName)
            row->addWidget(NotchText::label(
                *session.projectName, 11, QFont::Normal, secondary, u"todayProject"_s, line));
        // The stretch pushes the time to the right edge; the fixed 6 keeps a gap when the titles
        // leave no slack.
        row->addStretch(1);
        row->addSpacing(6);
        row->addWidget(NotchText::label(
            human(session.trackedSeconds()), 12, QFont::Normal, secondary, u"todayTime"_s, line));
        if (session.projectID)
            row->addWidget(status(session, line));
        stack->addWidget(line);
    }
}

QString TodayTimersView::startText(const QDateTime& start)
{
    // Converted to local time before the time is taken, or a UTC start would show its UTC hour.
    // The locale is fixed, so the system's language does not matter.
    return QLocale(QLocale::French, QLocale::France)
        .toString(start.toLocalTime().time(), QLocale::ShortFormat);
}
