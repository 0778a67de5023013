#pragma once

#include "Family/FamilyAnswer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class Assistant;
class Clock;
class Defaults;
class HubClient;

// The money card's model: once a morning, the quotes that wait for an answer and the invoices
// past due, and short French notes on the hub reads that failed.
class MoneyModel : public QObject {
    Q_OBJECT

public:
    struct Alerts {
        QList<FamilyButton> quotes;
        QList<FamilyButton> invoices;
        bool operator==(const Alerts& other) const = default;
    };
    struct Reading {
        Alerts alerts;
        QStringList notes; // the quotes' note before the invoices'
    };

    MoneyModel(Clock& clock, Defaults& defaults, HubClient& hub, QObject* parent = nullptr);

    // Absent: the card is hidden.
    const std::optional<Alerts>& alerts() const { return m_alerts; }
    const QStringList& notes() const { return m_notes; }
    bool loading() const { return m_loading; }
    // The card's close button.
    void close();

    // At launch, wake, unlock and the end of a focus period: at most one run a morning, marked
    // before the hub is asked. A check held back by a focus period or an absent hub is not.
    void check(Assistant& assistant);
    // Publishes the reading; with the glance, an empty one hides the card unless notes say why
    // it is empty, and a non-empty one is announced.
    QCoro::Task<> show(Assistant& assistant, bool glance);
    // The hub's documents and figures; every failure is a note and an empty list.
    static QCoro::Task<Reading> read(HubClient& hub, Defaults& defaults, QDateTime now);
    // Publishes a reading as show() would without the glance; for the card's tests.
    void publish(std::optional<Alerts> alerts, QStringList notes);
    // Adds a note unless the same text is already there.
    void say(const QString& note);

Q_SIGNALS:
    void alertsChanged();
    void notesChanged();

private:
    Clock& m_clock;
    Defaults& m_defaults;
    HubClient& m_hub;
    std::optional<Alerts> m_alerts;
    QStringList m_notes;
    bool m_loading = false;
};
