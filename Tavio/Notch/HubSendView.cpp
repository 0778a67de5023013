/*
 * Shows the work blocks waiting for the hub, a target menu for each, and the button that sends
 * them. The view keeps no copy of this state: rebuild reads the timer and the connection afresh
 * and replaces all the widgets each time one of them signals a change. Choices go the other way,
 * through WorkTimer::assign and sendBlocks, and show here at the next signal.
 */
#include "Tavio/Notch/HubSendView.h"

#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/MenuButton.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "Tavio/Support/Pill.h"
#include "Time/TimeReport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor secondary = NotchColors::white(0.55);

} // namespace

HubSendView::HubSendView(
    Assistant& assistant, OnboardingOpener* onboarding, std::function<void()> beep, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_onboarding(onboarding)
    , m_beep(std::move(beep))
{
    setObjectName(u"hubSend"_s);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(6);
    // One loop can connect these because their member pointers have the same type; a signal of
    // another class or with other parameters needs its own connect.
    for (auto signal : { &WorkTimer::blocksChanged, &WorkTimer::targetsChanged,
             &WorkTimer::sendingChanged, &WorkTimer::hubStatusChanged })
        connect(&assistant.timer(), signal, this, &HubSendView::rebuild);
    connect(
        &assistant.connections(), &Connections::hubConnectedChanged, this, &HubSendView::rebuild);
    rebuild();
}

// A block without a mission reads "Choisir…". Mission and step must both match a target, since the
// same mission may be listed with different steps.
QString HubSendView::title(const WorkBlock& block, const QList<WorkTarget>& targets)
{
    if (!block.missionID)
        return u"Choisir…"_s;
    for (const WorkTarget& target : targets)
        if (target.missionID == *block.missionID && target.stepID == block.stepID)
            return target.title;
    // The block's target is not in the list: a block on mission 42 then reads "Mission 42", so it
    // still shows that it has one.
    return u"Mission %1"_s.arg(*block.missionID);
}

QString HubSendView::entry(const WorkTarget& target)
{
    return target.subtitle ? target.title + u" · "_s + *target.subtitle : target.title;
}

void HubSendView::rebuild()
{
    // The widgets go later: the menu entry being handled may be one of them.
    Layouts::clear(*m_stack);
    // Without blocks neither the connect pill nor the send button is built, but a status can still
    // be shown.
    const QList<WorkBlock>& blocks = m_assistant.timer().blocks();
    if (!blocks.isEmpty()) {
        if (!m_assistant.connections().hubConnected()) {
            auto* hub = new Pill(u"Connecter Orbeline pour envoyer ce temps"_s, this);
            hub->setObjectName(u"hubConnect"_s);
            connect(hub, &QPushButton::clicked, this, &HubSendView::connectHub);
            m_stack->addWidget(hub, 0, Qt::AlignLeft);
        } else {
            // Each row acts on its own index: two blocks of one client keep their own targets.
            for (qsizetype i = 0; i < blocks.size(); ++i)
                m_stack->addWidget(blockRow(i, blocks.at(i)));
            m_stack->addWidget(sendButton(), 0, Qt::AlignLeft);
        }
    }
    if (const std::optional<QString>& status = m_assistant.timer().hubStatus())
        m_stack->addWidget(
            NotchText::label(*status, 11, QFont::Normal, secondary, u"hubStatus"_s, this));
    // An empty stack hides the whole view, so it leaves no gap in the column around it.
    setVisible(m_stack->count() > 0);
}

// The index is the block's position when the row was built, and the menu's actions keep it. It
// stays right because blocksChanged rebuilds the rows; a change to the list's order without that
// signal would send a choice to the wrong block.
QWidget* HubSendView::blockRow(qsizetype index, const WorkBlock& block)
{
    auto* line = new QWidget(this);
    line->setObjectName(u"hubBlock"_s);
    line->setProperty("clientID", block.clientID);
    line->setProperty("index", index);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(NotchText::label(block.theme.value_or(block.app), 12, QFont::Normal,
        NotchColors::white(0.96), u"hubBlockName"_s, line));
    row->addWidget(NotchText::label(
        human(block.seconds), 12, QFont::Normal, secondary, u"hubBlockTime"_s, line));
    row->addStretch(1);
    row->addSpacing(6);

    auto* menuButton = new MenuButton(12, line);
    menuButton->setObjectName(u"hubTarget"_s);
    menuButton->setText(title(block, m_assistant.timer().targets()));
    QMenu* menu = menuButton->menu();
    menu->setObjectName(u"hubTargetMenu"_s);
    connect(menu->addAction(u"Ne pas envoyer"_s), &QAction::triggered, this,
        [this, index] { m_assistant.timer().assign(index, std::nullopt); });
    menu->addSeparator();
    // The target is captured by value, so an open menu does not depend on the timer's list staying
    // the same.
    for (const WorkTarget& target : m_assistant.timer().targets())
        connect(menu->addAction(entry(target)), &QAction::triggered, this,
            [this, index, target] { m_assistant.timer().assign(index, target); });
    row->addWidget(menuButton);
    return line;
}

QWidget* HubSendView::sendButton()
{
    // Counts only what would be sent: with 3600 s on a mission and 1800 s without one, the button
    // announces 3600 s.
    double booked = 0;
    for (const WorkBlock& block : m_assistant.timer().blocks())
        if (block.missionID)
            booked += block.seconds;
    // Asked apart from the sum, so a block of 0 seconds that has a mission still enables the
    // button.
    const bool any
        = std::any_of(m_assistant.timer().blocks().cbegin(), m_assistant.timer().blocks().cend(),
            [](const WorkBlock& block) { return block.missionID.has_value(); });
    const bool sending = m_assistant.timer().sending();
    auto* send
        = new Pill(sending ? u"Envoi…"_s : u"Envoyer %1 à Orbeline"_s.arg(human(booked)), this);
    send->setObjectName(u"hubSendButton"_s);
    if (any)
        send->setFill(NotchColors::amber);
    // Disabled during a send, so a second click cannot start another one.
    send->setEnabled(any && !sending);
    connect(send, &QPushButton::clicked, this, [this] { m_assistant.timer().sendBlocks(); });
    return send;
}

// The beep is the fallback when there is no window to show: the given one first, else the
// application's, since calling an empty std::function would throw.
void HubSendView::connectHub()
{
    if (m_onboarding)
        m_onboarding->show();
    else if (m_beep)
        m_beep();
    else
        QApplication::beep();
}
