#pragma once

#include "Family/DayList.h"
#include "Family/FamilyAnswer.h"
#include "Tavio/Summaries/MoneyCard.h"
#include "Tavio/Support/NextTurn.h"

#include <QWidget>

#include <functional>
#include <optional>

class Assistant;
class Clock;
class DayModel;
class OnboardingOpener;
class QVBoxLayout;
class Workspace;

// What the day section stands on: the workspace and clock of the family buttons, the money
// lines' own services, the first-run window that pairs the hub again (absent until it exists),
// and the alert sound of a button that cannot open.
struct DaySectionServices {
    Workspace& workspace;
    Clock& clock;
    MoneyServices money;
    OnboardingOpener* onboarding = nullptr;
    std::function<void()> beep;
};

// The "Ma journée" block: a header with the count, today's list (scrolling past 360 points),
// the missed calls and what waits as answer buttons, the watched servers, the money follow-ups,
// the model's notes and, when the hub access has expired, a button to connect again. Each
// appearance refreshes the day model once; every change of the model or the inbox rebuilds it.
class DaySection : public QWidget {
    Q_OBJECT
public:
    static constexpr int listMaxHeight = 360;

    DaySection(Assistant& assistant, DayModel& day, DaySectionServices services,
        QWidget* parent = nullptr);

    // A row's time: the short time, else "journée" for an event, "en retard" or "à faire".
    static QString when(const DayItem& item, const QTimeZone& zone);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* row(const DayItem& item, QWidget* parent);
    QWidget* line(const DayItem& item, QWidget* parent);
    QWidget* buttonsRow(const QString& title, const std::optional<FamilyAnswer>& answer,
        const QString& name, QWidget* parent);
    void open(const FamilyButton& button);

    Assistant& m_assistant;
    DayModel& m_day;
    DaySectionServices m_services;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    NextTurn m_rebuild { this, [this] { rebuild(); } };
};
