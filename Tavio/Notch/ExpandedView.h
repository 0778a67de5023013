#pragma once

#include "Tavio/Notch/DayTab.h"
#include "Tavio/Notch/NowList.h"
#include "Tavio/Support/NextTurn.h"

#include <QWidget>

#include <functional>

class Assistant;
class Clock;
class Defaults;
class QLabel;
class QPushButton;
class QScrollArea;

// The notch's content while open: the tabs "Maintenant" and "Ma journée" (the choice kept in the
// user default "day.shown"), the work timer's clock, the tab's body and the assistant's save
// error. It writes its whole measured height to Assistant::notchHeight on each change; a body
// taller than the notch allows scrolls, the header and the error staying in view.
class ExpandedView : public QWidget {
    Q_OBJECT
public:
    static inline const QString dayShownKey = QStringLiteral("day.shown");

    // seeAll: what the list's "Tout voir…" does.
    ExpandedView(Assistant& assistant, Defaults& defaults, Clock& clock, NowList::Models models,
        std::function<void()> seeAll, QWidget* parent = nullptr);
    ~ExpandedView() override;

    bool showDay() const { return m_showDay; }
    void setShowDay(bool show);
    // The whole height, as last written to the assistant.
    double measuredHeight() const { return m_measured; }
    // The "Maintenant" list; null while the day tab is shown.
    NowList* nowList() const;
    // What the day tab's children stand on; the day tab is built again when shown.
    void setDayServices(DayTabServices services);
    // The day tab; null while the "Maintenant" list is shown.
    DayTab* dayTab() const;
    // Where the tab's body scrolls.
    QScrollArea* body() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBody();
    void refreshClock();
    void refreshError();
    void refreshTabs();
    void measureLater();
    void measure();

    Assistant& m_assistant;
    Defaults& m_defaults;
    Clock& m_clock;
    NowList::Models m_models;
    std::function<void()> m_seeAll;
    DayTabServices m_day;
    bool m_showDay = false;
    QWidget* m_header;
    QPushButton* m_tabNow;
    QPushButton* m_tabDay;
    QLabel* m_headerClock;
    QScrollArea* m_scroll;
    QWidget* m_bodyWidget = nullptr;
    QLabel* m_error;
    double m_measured = -1;
    NextTurn m_measure { this, [this] { measure(); } };
};
