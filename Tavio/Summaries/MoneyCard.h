#pragma once

#include "Family/FamilyAnswer.h"
#include "Family/Relance.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class Clock;
class HubClient;
class MoneyModel;
class QVBoxLayout;
class Workspace;

// What the money lines stand on: opening, the follow-up's contact read, the beep of a failed
// action and the Downloads folder where a quote's PDF is looked for.
struct MoneyServices {
    Workspace& workspace;
    Clock& clock;
    HubClient& hub;
    MoneyModel& model;
    std::function<void()> beep;
    QString downloads;
};

// The quotes and invoices groups, added to the card's own stack: a title, four rows at most,
// an overflow line; each row opens its document and, with a follow-up, offers "Relancer".
class MoneyLines {
public:
    static constexpr int shown = 4;

    static void add(QVBoxLayout& stack, const QList<FamilyButton>& quotes,
        const QList<FamilyButton>& invoices, MoneyServices& services, QWidget& owner);
    // Prepares the follow-up mail in the messaging app; sends nothing.
    static QCoro::Task<> relancer(Relance relance, MoneyServices services);

private:
    static void group(QVBoxLayout& stack, const QString& title, const QList<FamilyButton>& buttons,
        const QString& more, MoneyServices& services, QWidget& owner);
};

// The day tab's money card: nothing while the model has no alerts.
class MoneyCard : public QWidget {
    Q_OBJECT
public:
    // reconnect opens the first-run window where the hub is paired again; absent, it beeps.
    MoneyCard(MoneyServices services, std::function<void()> reconnect, QWidget* parent = nullptr);

private:
    void rebuild();

    MoneyServices m_services;
    std::function<void()> m_reconnect;
    QVBoxLayout* m_stack;
};
