#pragma once

#include "Time/WorkBlock.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class Assistant;
class OnboardingOpener;
class QVBoxLayout;

// The work blocks waiting for the work hub: without a hub connection a button to make one;
// with it, a row per block with its target menu, and the button that sends the targeted
// blocks. The status of the last send is shown whatever the blocks. Rebuilt on each change of
// the assistant's blocks, targets, connection, sending flag or status.
class HubSendView : public QWidget {
    Q_OBJECT
public:
    // onboarding: the first-run window, where the hub is connected; absent, the connect button
    // beeps. beep: none, QApplication::beep().
    HubSendView(Assistant& assistant, OnboardingOpener* onboarding, std::function<void()> beep = {},
        QWidget* parent = nullptr);

    // A block's target menu label: "Choisir…" without a mission, else the title of the target
    // with its mission and step (two absent steps are equal), else "Mission <number>".
    static QString title(const WorkBlock& block, const QList<WorkTarget>& targets);
    // A target's entry in the menus: its title, then " · " and its subtitle when it has one.
    static QString entry(const WorkTarget& target);

    void rebuild();

private:
    QWidget* blockRow(qsizetype index, const WorkBlock& block);
    QWidget* sendButton();
    void connectHub();

    Assistant& m_assistant;
    OnboardingOpener* m_onboarding;
    std::function<void()> m_beep;
    QVBoxLayout* m_stack;
};
