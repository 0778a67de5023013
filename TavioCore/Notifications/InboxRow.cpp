#include "Notifications/InboxRow.h"

using namespace Qt::StringLiterals;

const QHash<QString, QPair<QString, QString>>& Burst::phrases()
{
    static const QHash<QString, QPair<QString, QString>> table {
        { u"zulk-task.completed"_s, { u"tâche terminée"_s, u"tâches terminées"_s } },
        { u"zulk-task.failed"_s, { u"tâche en échec"_s, u"tâches en échec"_s } },
        { u"zulk-job.completed"_s, { u"rendu terminé"_s, u"rendus terminés"_s } },
        { u"zulk-job.failed"_s, { u"rendu en échec"_s, u"rendus en échec"_s } },
        { u"zulk-project.completed"_s, { u"projet terminé"_s, u"projets terminés"_s } },
        { u"zulk-info.posted"_s, { u"info Ruddo"_s, u"infos Ruddo"_s } },
        { u"zulk-version.approved"_s, { u"version validée"_s, u"versions validées"_s } },
        { u"zulk-version.rejected"_s, { u"version à refaire"_s, u"versions à refaire"_s } },
        { u"ticket.created"_s, { u"nouveau ticket"_s, u"nouveaux tickets"_s } },
        { u"lead.created"_s, { u"nouveau prospect"_s, u"nouveaux prospects"_s } },
        { u"invoice.paid"_s, { u"facture payée"_s, u"factures payées"_s } },
        { u"call.missed"_s, { u"appel manqué"_s, u"appels manqués"_s } },
    };
    return table;
}

QString Burst::label(const std::optional<QString>& event, int count, InboxGroup group)
{
    if (event) {
        const auto found = phrases().constFind(*event);
        if (found != phrases().constEnd())
            return u"%1 %2"_s.arg(count).arg(count < 2 ? found->first : found->second);
    }
    return u"%1 message%2 %3"_s.arg(count).arg(count >= 2 ? u"s"_s : QString(), toString(group));
}

std::optional<QString> InboxRow::label() const
{
    if (items.size() < 2)
        return std::nullopt;
    const TavioNotification& first = items.first();
    return Burst::label(first.event(), int(items.size()), inboxGroupOf(first));
}

QList<InboxRow> InboxRow::rows(const QList<TavioNotification>& notifications)
{
    QList<InboxRow> rows;
    for (const TavioNotification& n : notifications) {
        if (!rows.isEmpty()) {
            const TavioNotification& head = rows.last().items.first();
            const bool joins = n.level != Level::interrupt && head.level != Level::interrupt
                && inboxGroupOf(n) == inboxGroupOf(head) && n.event() == head.event()
                && n.date.msecsTo(head.date) <= qint64(Burst::window * 1000);
            if (joins) {
                rows.last().items.append(n);
                continue;
            }
        }
        rows.append(InboxRow { { n } });
    }
    return rows;
}
