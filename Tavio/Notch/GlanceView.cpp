/*
 * Turns a notification into two lines of text and a row of pills. kind sorts it, buttons gives
 * each kind its titles, fills and actions, and the constructor draws them. leastWidth measures the
 * same list, so the width asked for and the row drawn agree as long as both use the same margins
 * and gaps. The actions hold a plain pointer to the assistant, which must outlive them.
 */
#include "Tavio/Notch/GlanceView.h"

#include "Base/Clock.h"
#include "Notifications/NotificationTargets.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/ApprovalOrigin.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Support/Pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One line of text, cut with an ellipsis to the room it is given rather than widening the row.
class ElidedLabel final : public QLabel {
public:
    // The whole text stays in m_full and each resize cuts from it again, so a label that gets
    // wider regains its words. After a resize text() returns the cut form.
    ElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
    {
        // Left to guess, QLabel would render a text that looks like markup; a notification's text
        // is shown as it was written.
        setTextFormat(Qt::PlainText);
        // Ignored, with a minimum width of 0, lets the layout go below the text's width, which is
        // what makes the cut possible.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
        setText(m_full);
    }
    QSize sizeHint() const override
    {
        // Measured on the whole text, not the shown one. The setText in resizeEvent therefore
        // leaves the hint unchanged and cannot set off a chain of new layouts.
        return { fontMetrics().horizontalAdvance(m_full), fontMetrics().height() };
    }
    QSize minimumSizeHint() const override { return { 0, fontMetrics().height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, event->size().width()));
    }

private:
    const QString m_full;
};

QLabel* line(const QString& text, int pixelSize, bool semibold, double opacity, QWidget* parent)
{
    auto* label = new ElidedLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NotchColors::white(opacity));
    label->setPalette(palette);
    return label;
}

bool isSummary(const QString& id)
{
    return id.startsWith(NotificationIds::dayend) || id.startsWith(NotificationIds::morning)
        || id.startsWith(NotificationIds::money);
}

} // namespace

// The first match wins, so a new kind has to be placed with care among the tests.
GlanceView::Kind GlanceView::kind(const Assistant& assistant, const TavioNotification& item)
{
    if (item.id.startsWith(NotificationIds::mcp))
        return Kind::approvalAsk;
    // buttons dereferences reminderID for this kind without checking, so Kind::reminder may be
    // returned only when it has a value.
    if (Reminders::reminderID(item.id))
        return Kind::reminder;
    if (assistant.reminders().isOdrinReminder(item))
        return Kind::odrinTask;
    if (isSummary(item.id))
        return Kind::summary;
    if (item.id.startsWith(NotificationIds::fold))
        return Kind::fold;
    return Kind::other;
}

// Each action copies the id or the item it needs, so it does not depend on the notification passed
// in still existing when the button is clicked.
QList<GlanceView::Button> GlanceView::buttons(Assistant& assistant, const TavioNotification& item)
{
    Assistant* a = &assistant;
    // Builds an action without running it: dismiss(true) returns a closure that will call
    // dismissGlance(true) on the click.
    const auto dismiss = [a](bool open) { return [a, open] { a->notices().dismissGlance(open); }; };
    switch (kind(assistant, item)) {
    case Kind::approvalAsk: {
        // Each answers the ask of this glance's id only: one answered, withdrawn or timed out
        // meanwhile takes nothing, and then nothing happens.
        const auto answer = [a, id = item.id](Approvals::AskAnswer choice) {
            return [a, id, choice] { a->approvals().answerAsk(id, choice); };
        };
        return {
            { u"Autoriser une fois"_s, NotchColors::warmRed, {},
                answer(Approvals::AskAnswer::once) },
            { u"Autoriser pour la session"_s, std::nullopt,
                u"Cet agent utilise cet outil sans redemander jusqu'à ce que tu quittes Tavio. "
                u"Réglages › Connecteur MCP pour le retirer."_s,
                answer(Approvals::AskAnswer::session) },
            { u"Refuser"_s, std::nullopt, {}, answer(Approvals::AskAnswer::refuse) },
            { u"Toujours pour cet agent"_s, std::nullopt,
                u"Autorise cet outil pour cet agent sans plus demander. "
                u"Réglages › Connecteur MCP pour revenir en arrière."_s,
                answer(Approvals::AskAnswer::always) },
        };
    }
    case Kind::reminder: {
        // The assistant settles the reminder's notifications only once the file took the
        // change; a refused save keeps the glance, and saveError says why.
        const QUuid id = *Reminders::reminderID(item.id);
        // The time is read on the click, not when the row is built. A glance drawn at 10:00 and
        // snoozed at 10:05 comes back at 10:15, not 10:10.
        const auto now = [a] { return a->scheduler().clock().now(); };
        return {
            { u"Fait"_s, NotchColors::warmRed, {}, [a, id] { a->reminders().complete(id); } },
            { u"Dans 10 min"_s, std::nullopt, {},
                [a, id, now] { a->reminders().snooze(id, now().addSecs(600)); } },
            { u"Demain 9h"_s, std::nullopt, {},
                [a, id, now] { a->reminders().snooze(id, Reminders::tomorrowNine(now())); } },
        };
    }
    case Kind::odrinTask:
        return {
            { u"Ouvrir dans Odrin"_s, NotchColors::amber, {},
                [a, item] { a->reminders().openOdrinReminder(item); } },
            { u"Reporter 15 min"_s, std::nullopt, {},
                [a, item] { a->reminders().postponeOdrinReminder(item); } },
        };
    case Kind::summary:
        return {
            { u"Voir"_s, NotchColors::amber, {}, [a] { a->availability().openDayEnd(); } },
            { u"OK"_s, std::nullopt, {}, dismiss(false) },
        };
    case Kind::fold:
        return {
            { u"Voir"_s, std::nullopt, {}, dismiss(true) },
            { u"OK"_s, std::nullopt, {}, dismiss(false) },
        };
    // The only kind that goes on to the general row below; the others have returned their own.
    case Kind::other:
        break;
    }

    // The red fill goes to the first button that acts. An interrupting item with two actions gets
    // red, plain, then a plain "Plus tard"; with neither action nor target, "Plus tard" stands
    // alone and unfilled.
    const bool interrupt = item.level == Level::interrupt;
    const std::optional<QColor> firstFill
        = interrupt ? std::optional<QColor>(NotchColors::warmRed) : std::nullopt;
    QList<Button> list;
    // The leading :: is needed: inside this class a bare actions would name QWidget::actions().
    const QList<NotificationAction> own = ::actions(item);
    for (const NotificationAction& action : own) {
        Button button { action.title(), list.isEmpty() ? firstFill : std::nullopt };
        // Any kind but open is sent as an approval's answer, with false unless it is approve. A
        // further kind of action would need its own branch here.
        if (action.kind == NotificationAction::Kind::open)
            button.action = [a, item] { a->notices().open(item); };
        else
            button.action = [a, item, id = action.payload,
                                approve = action.kind == NotificationAction::Kind::approve] {
                a->approvals().answerApproval(item, id, approve);
            };
        list.append(button);
    }
    if (own.isEmpty() && assistant.notices().target(item))
        list.append({ u"Ouvrir"_s, firstFill, {}, dismiss(true) });
    // Added whatever came before, so this row has at least one button.
    list.append({ interrupt ? u"Plus tard"_s : u"OK"_s, std::nullopt, {}, dismiss(false) });
    return list;
}

// With source "A", no origin, sender "B" and an empty body the result is "A · B": skipping the
// empty parts avoids a doubled separator.
QString GlanceView::detail(const TavioNotification& item, const SourcesConfig& sources)
{
    QStringList parts;
    for (const QString& part :
        { item.source, approvalOrigin(item, sources), item.sender.value_or(QString()), item.body })
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u" · "_s);
}

double GlanceView::leastWidth(Assistant& assistant, const TavioNotification& item)
{
    // The margins, the title's room, the space before the buttons, then the buttons 12 apart.
    int width = 18 + leastTitleWidth + 12 + 8 + 12 + 18;
    // The fixed part is 148. Three pills of 90, 70 and 60 add 220 and two gaps of 12, 392 in all.
    // The pills are temporary widgets made to be measured.
    const QList<Button> row = buttons(assistant, item);
    for (const Button& button : row)
        width += Pill(button.title).sizeHint().width();
    // The floor of 0 keeps an empty row from subtracting a gap.
    width += 12 * int(std::max<qsizetype>(row.size() - 1, 0));
    return width;
}

GlanceView::GlanceView(Assistant& assistant, TavioNotification item, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_item(std::move(item))
{
    setObjectName(u"glance"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 18, 10);
    // 12 between elements, and the flexible space between the texts and the buttons is 8 at
    // least, so they stay 32 apart at least.
    row->setSpacing(0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    // The argument was moved into m_item, so only m_item may be read from here on.
    m_title = line(m_item.title, 13, true, 0.96, this);
    m_title->setObjectName(u"glanceTitle"_s);
    m_detail = line(detail(m_item, assistant.notices().sourceConfig()), 11, false, 0.55, this);
    m_detail->setObjectName(u"glanceDetail"_s);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    // The same 32 is counted in leastWidth; change both together, like the side margins and the
    // gaps between pills.
    row->addSpacing(12 + 8 + 12);

    for (const Button& button : buttons(assistant, m_item)) {
        auto* pill = button.fill ? new Pill(button.title, *button.fill, this)
                                 : new Pill(button.title, this);
        pill->setObjectName(u"glanceButton%1"_s.arg(m_pills.size()));
        pill->setToolTip(button.toolTip);
        pill->setFocusPolicy(Qt::NoFocus);
        // The action is copied into the connection because the list of buttons is gone after the
        // loop. Calling an empty std::function would throw, hence the test.
        connect(pill, &Pill::clicked, this, [run = button.action] {
            if (run)
                run();
        });
        if (!m_pills.isEmpty())
            row->addSpacing(12);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        m_pills.append(pill);
    }
}
