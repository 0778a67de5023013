#pragma once

#include "Hub/OrbelineWrite.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QCoroTask>

#include <optional>

// A record of the hub's interventions resource.
struct Intervention {
    QString id; // a numeric id as its decimal text
    QString title; // title, else subject, else name
    std::optional<QString> company;
    std::optional<QDateTime> date; // its date, else its creation
    std::optional<QUrl> url; // https links only

    // The link's text, else "Intervention n° <id> — <title>".
    QString link() const;

    bool operator==(const Intervention&) const = default;
};

// What a client needs to use the hub's interventions resource.
namespace Interventions {
// The interventions resource of the work API, relative to the hub's API root.
QString path();
// The query items of a search: at most 20, by trimmed text and company when given.
QMap<QString, QString> query(const QString& search, const std::optional<qint64>& company);
// The write that creates an intervention from free text, titled by its first line (at most 200
// characters). Throws only the JSON writer's MessageFailure.
OrbelineWrite create(
    const QString& from, const std::optional<qint64>& company, const std::optional<QUuid>& action);
// The interventions of a list reply or a single-item reply, in reply order; nothing for other
// bytes. Rows without an id or a title are dropped.
std::optional<QList<Intervention>> parse(const QByteArray& data);
} // namespace Interventions

// A client of the interventions resource. Nothing in the library implements or calls it yet.
class InterventionsAPI {
public:
    virtual ~InterventionsAPI() = default;
    virtual QCoro::Task<QList<Intervention>> search(
        const QString& text, std::optional<qint64> company)
        = 0;
    virtual QCoro::Task<std::optional<Intervention>> intervention(const QString& id) = 0;
    virtual QCoro::Task<Intervention> create(
        const QString& text, std::optional<qint64> company, std::optional<QUuid> action)
        = 0;
};
