#include "Family/MoneyAnswers.h"

#include "Base/Defaults.h"
#include "Base/Json.h"
#include "Base/Plural.h"
#include "Family/FamilyRead.h"
#include "Family/FamilyText.h"
#include "Family/OrbelineHome.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxLines = 8;
constexpr int maxRecordButtons = 3;

FamilyButton moneyButton()
{
    return { u"Ouvrir Garno"_s, VunApp::garno };
}

QList<QJsonObject> objectsAt(const QJsonObject& object, const QString& outer, const QString& inner)
{
    return FamilyRead::objects(object.value(outer).toObject().value(inner))
        .value_or(QList<QJsonObject>());
}

QString text(const QJsonObject& row, const QString& key)
{
    return str(row, key).value_or(QString());
}

// A follow-up never tells a client "0,00 €" for an amount the hub did not give.
bool hasAmount(const QJsonObject& row, const QString& key)
{
    return JsonRead::present(row, key).has_value();
}

std::optional<QString> address(const QJsonObject& row)
{
    const auto mail = str(row, u"recipient_email"_s);
    if (mail && mail->contains(u'@'))
        return mail;
    return std::nullopt;
}

struct Dated {
    qint64 days;
    FamilyButton button;
};

QList<FamilyButton> longestFirst(QList<Dated> dated)
{
    std::stable_sort(
        dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.days > b.days; });
    QList<FamilyButton> out;
    out.reserve(dated.size());
    for (Dated& entry : dated)
        out.append(std::move(entry.button));
    return out;
}

} // namespace

int MoneyAlerts::waitDays(const Defaults& defaults)
{
    qint64 stored = defaults.integer(waitKey).value_or(0);
    if (const auto real = defaults.number(waitKey); real && std::isfinite(*real))
        stored = qint64(std::clamp(std::trunc(*real), -1e9, 1e9));
    if (stored == 0)
        return standardWaitDays;
    return int(std::clamp<qint64>(stored, 1, 90));
}

std::optional<QJsonObject> figuresData(const QByteArray& body)
{
    const std::optional<QJsonObject> document = JsonRead::object(body);
    if (!document)
        return std::nullopt;
    const QJsonObject root = *document;
    const QJsonValue data = root.value(u"data"_s);
    if (!data.isObject())
        return root;
    const QJsonValue attributes = data.toObject().value(u"attributes"_s);
    return attributes.isObject() ? attributes.toObject() : data.toObject();
}

FamilyAnswer quotesAnswer(const QJsonObject& figures)
{
    const QList<QJsonObject> rows = objectsAt(figures, u"waiting"_s, u"late"_s);
    if (rows.isEmpty())
        return { u"Aucun devis à relancer."_s, { moneyButton() } };
    QStringList lines;
    for (const QJsonObject& row : rows.first(std::min<qsizetype>(rows.size(), maxLines))) {
        const QString days = QString::number(FamilyRead::wholeNumber(row.value(u"days"_s)));
        lines.append(u"- "_s
            + FamilyText::joinParts({ { QString(), text(row, u"number"_s) },
                { u" · "_s, text(row, u"client"_s) }, { u" · "_s, days + u" j sans réponse"_s },
                { u" · "_s, euros(number(row.value(u"ht"_s))) + u" HT"_s } }));
    }
    FamilyAnswer answer;
    answer.text = plural(rows.size(), u"devis à relancer"_s, u"devis à relancer"_s) + u" :\n"_s
        + lines.join(u'\n');
    for (const QJsonObject& row : rows.first(std::min<qsizetype>(rows.size(), maxRecordButtons))) {
        const auto ref = VunRef::parse(text(row, u"ref"_s));
        if (!ref)
            continue;
        const QString shown = str(row, u"number"_s).value_or(ref->id());
        answer.buttons.append({ u"Devis "_s + shown, VunApp::garno, ref });
    }
    answer.buttons.append(moneyButton());
    return answer;
}

FamilyAnswer invoicesAnswer(const QJsonObject& figures)
{
    const QJsonValue overdueValue = figures.value(u"overdue"_s);
    if (!overdueValue.isObject())
        return { u"Orbeline ne lit pas encore les factures (Pennylane)."_s, { moneyButton() } };
    const QJsonObject overdue = overdueValue.toObject();
    const QList<QJsonObject> items
        = FamilyRead::objects(overdue.value(u"items"_s)).value_or(QList<QJsonObject>());
    if (items.isEmpty())
        return { u"Aucune facture en retard."_s, { moneyButton() } };
    const qint64 total
        = std::max<qint64>(FamilyRead::wholeNumber(overdue.value(u"count"_s)), items.size());
    QStringList lines;
    for (const QJsonObject& item : items.first(std::min<qsizetype>(items.size(), maxLines))) {
        const QString days = QString::number(FamilyRead::wholeNumber(item.value(u"days"_s)));
        lines.append(u"- "_s
            + FamilyText::joinParts({ { QString(), text(item, u"number"_s) },
                { u" · "_s, text(item, u"client"_s) }, { u" · "_s, days + u" j de retard"_s },
                { u" · "_s, euros(number(item.value(u"remaining_ttc"_s))) + u" TTC"_s } }));
    }
    const QString head = plural(total, u"facture en retard"_s, u"factures en retard"_s) + u" ("_s
        + euros(number(overdue.value(u"ttc"_s))) + u" TTC) :\n"_s;
    return { head + lines.join(u'\n'), { moneyButton() } };
}

QList<FamilyButton> quotesWithoutAnswer(
    const QByteArray& documents, int waitDays, const QDateTime& now)
{
    const QTimeZone utc = QTimeZone::utc();
    const QList<QJsonObject> rows = apiRows(documents).value_or(QList<QJsonObject>());
    QList<Dated> dated;
    for (const QJsonObject& row : rows) {
        const QString type = text(row, u"doc_type"_s);
        if (type != u"quote" && type != u"proposal")
            continue;
        const auto id = str(row, u"id"_s);
        const auto ref = id ? VunRef::make(VunRef::Kind::quote, *id) : std::nullopt;
        if (!ref)
            continue;
        const auto sent = orbelineDate(row.value(u"sent_at"_s), utc);
        if (!sent)
            continue;
        const QString status = text(row, u"status"_s);
        if (status == u"sent" || status == u"viewed") {
            // sent: still waiting
        } else if (status == u"signed" || status == u"accepted" || status == u"declined"
            || status == u"rejected" || status == u"expired" || status == u"cancelled") {
            continue;
        } else if (str(row, u"signed_at"_s)) {
            continue;
        }
        const qint64 days = sent->secsTo(now) / 86400;
        if (days < waitDays)
            continue;
        const QString shown = str(row, u"document_number"_s).value_or(*id);
        const QString client = text(row, u"recipient_company"_s);
        Relance relance { true, shown,
            hasAmount(row, u"total_ht"_s) ? euros(number(row.value(u"total_ht"_s))) + u" HT"_s
                                          : QString(),
            client, address(row), str(row, u"company_id"_s) };
        const QString title = FamilyText::joinParts({ { QString(), u"Devis "_s + shown },
            { u" · "_s, client }, { u" · "_s, QString::number(days) + u" j sans réponse"_s } });
        dated.append({ days, { title, VunApp::garno, ref, std::nullopt, relance } });
    }
    return longestFirst(std::move(dated));
}

QList<FamilyButton> invoicesPastDue(
    const QJsonObject& figures, const std::optional<QByteArray>& documents)
{
    const QList<QJsonObject> items = objectsAt(figures, u"overdue"_s, u"items"_s);
    QList<QJsonObject> invoices;
    if (documents) {
        for (const QJsonObject& row : apiRows(*documents).value_or(QList<QJsonObject>())) {
            if (text(row, u"doc_type"_s) == u"invoice")
                invoices.append(row);
        }
    }
    QList<Dated> dated;
    for (const QJsonObject& item : items) {
        const auto invoiceNumber = str(item, u"number"_s);
        const auto ref
            = invoiceNumber ? VunRef::make(VunRef::Kind::invoice, *invoiceNumber) : std::nullopt;
        if (!ref)
            continue;
        const qint64 days = FamilyRead::wholeNumber(item.value(u"days"_s));
        const QString amount = hasAmount(item, u"remaining_ttc"_s)
            ? euros(number(item.value(u"remaining_ttc"_s))) + u" TTC"_s
            : QString();
        const auto match
            = std::find_if(invoices.cbegin(), invoices.cend(), [&](const QJsonObject& row) {
                  return str(row, u"document_number"_s) == invoiceNumber;
              });
        const QString client = text(item, u"client"_s);
        Relance relance { false, *invoiceNumber, amount, client };
        if (match != invoices.cend()) {
            relance.to = address(*match);
            relance.companyID = str(*match, u"company_id"_s);
        }
        const QString title = FamilyText::joinParts(
            { { QString(), u"Facture "_s + *invoiceNumber }, { u" · "_s, client },
                { u" · "_s, QString::number(days) + u" j de retard"_s }, { u" · "_s, amount } });
        dated.append({ days, { title, VunApp::garno, ref, std::nullopt, relance } });
    }
    return longestFirst(std::move(dated));
}
