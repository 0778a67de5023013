#include "Hub/NoteKind.h"

using namespace Qt::StringLiterals;

namespace {

struct KindRow {
    NoteKind kind;
    QString raw;
    QString title;
    QString symbol;
};

const QList<KindRow>& rows()
{
    static const QList<KindRow> table {
        { NoteKind::note, u"note"_s, u"Note"_s, u"square.and.pencil"_s },
        { NoteKind::dictation, u"dictation"_s, u"Dictée"_s, u"mic"_s },
        { NoteKind::photo, u"photo"_s, u"Photo"_s, u"camera"_s },
        { NoteKind::intervention, u"intervention"_s, u"Intervention"_s,
            u"wrench.and.screwdriver"_s },
        { NoteKind::time, u"time"_s, u"Temps passé"_s, u"timer"_s },
        { NoteKind::ticket, u"ticket"_s, u"Ticket"_s, u"lifepreserver"_s },
        { NoteKind::quote, u"quote"_s, u"Devis"_s, u"doc.text"_s },
    };
    return table;
}

const KindRow& row(NoteKind kind)
{
    return rows().at(int(kind));
}

} // namespace

QString toString(NoteKind kind)
{
    return row(kind).raw;
}

template<> std::optional<NoteKind> fromString<NoteKind>(const QString& raw)
{
    for (const KindRow& entry : rows())
        if (entry.raw == raw)
            return entry.kind;
    return std::nullopt;
}

QList<NoteKind> allNoteKinds()
{
    QList<NoteKind> kinds;
    for (const KindRow& entry : rows())
        kinds.append(entry.kind);
    return kinds;
}

QString title(NoteKind kind)
{
    return row(kind).title;
}

QString symbol(NoteKind kind)
{
    return row(kind).symbol;
}
