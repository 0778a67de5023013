#include "Launch/ReminderParser.h"

#include "Base/Decimal.h"
#include "Base/Fold.h"
#include "Base/Text.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Built once, on first use (function-local statics are thread-safe).
struct Tables {
    QHash<QString, int> weekdays; // Sunday is 1
    QHash<QString, int> periods;
    QHash<QString, int> months;
    QHash<QString, int> numberWords;
    QHash<QString, int> units;
    QHash<QString, int> hourWords;
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables b;
        b.weekdays = { { u"dimanche"_s, 1 }, { u"lundi"_s, 2 }, { u"mardi"_s, 3 },
            { u"mercredi"_s, 4 }, { u"jeudi"_s, 5 }, { u"vendredi"_s, 6 }, { u"samedi"_s, 7 } };
        b.periods = { { u"soir"_s, 19 }, { u"matin"_s, 9 }, { u"midi"_s, 12 }, { u"minuit"_s, 0 },
            { u"apres-midi"_s, 14 }, { u"aprem"_s, 14 } };
        b.months = { { u"janvier"_s, 1 }, { u"fevrier"_s, 2 }, { u"mars"_s, 3 }, { u"avril"_s, 4 },
            { u"mai"_s, 5 }, { u"juin"_s, 6 }, { u"juillet"_s, 7 }, { u"aout"_s, 8 },
            { u"septembre"_s, 9 }, { u"octobre"_s, 10 }, { u"novembre"_s, 11 },
            { u"decembre"_s, 12 } };
        b.numberWords = { { u"un"_s, 1 }, { u"une"_s, 1 }, { u"deux"_s, 2 }, { u"trois"_s, 3 },
            { u"quatre"_s, 4 }, { u"cinq"_s, 5 }, { u"six"_s, 6 }, { u"sept"_s, 7 },
            { u"huit"_s, 8 }, { u"neuf"_s, 9 }, { u"dix"_s, 10 }, { u"quinze"_s, 15 },
            { u"vingt"_s, 20 }, { u"trente"_s, 30 }, { u"quarante"_s, 40 },
            { u"cinquante"_s, 50 } };
        for (const auto* word : { u"s", u"sec", u"seconde", u"secondes" })
            b.units.insert(QString::fromUtf16(word), 1);
        for (const auto* word : { u"m", u"mn", u"min", u"mins", u"minute", u"minutes" })
            b.units.insert(QString::fromUtf16(word), 60);
        for (const auto* word : { u"h", u"heure", u"heures" })
            b.units.insert(QString::fromUtf16(word), 3600);
        for (const auto* word : { u"j", u"jour", u"jours" })
            b.units.insert(QString::fromUtf16(word), 86400);
        b.hourWords = { { u"une"_s, 1 }, { u"deux"_s, 2 }, { u"trois"_s, 3 }, { u"quatre"_s, 4 },
            { u"cinq"_s, 5 }, { u"six"_s, 6 }, { u"sept"_s, 7 }, { u"huit"_s, 8 }, { u"neuf"_s, 9 },
            { u"dix"_s, 10 }, { u"onze"_s, 11 }, { u"douze"_s, 12 }, { u"treize"_s, 13 },
            { u"quatorze"_s, 14 }, { u"quinze"_s, 15 }, { u"seize"_s, 16 }, { u"dix-sept"_s, 17 },
            { u"dix-huit"_s, 18 }, { u"dix-neuf"_s, 19 }, { u"vingt"_s, 20 } };
        return b;
    }();
    return t;
}

constexpr QStringView punctuation = u",.;:!?…";

bool isPunctuation(QChar c)
{
    return punctuation.contains(c);
}

QString trimPunctuation(const QString& text, bool alsoSpace)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto trimmable
        = [alsoSpace](QChar c) { return isPunctuation(c) || (alsoSpace && c.isSpace()); };
    while (from < to && trimmable(text[from]))
        ++from;
    while (to > from && trimmable(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

QString token(const QString& word)
{
    return trimPunctuation(fold(word), false);
}

// ASCII digits only, at most 15 of them; nothing otherwise.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.size() > 15)
        return std::nullopt;
    return Decimal::integer(text, Decimal::Sign::none);
}

// Digits with an optional "." fraction.
std::optional<double> decimalNumber(const QString& text)
{
    const qsizetype whole = Decimal::leadingDigits(text);
    if (whole == 0 || whole > 15)
        return std::nullopt;
    if (whole < text.size()) {
        if (text[whole] != u'.')
            return std::nullopt;
        const qsizetype fraction = Decimal::leadingDigits(QStringView(text).sliced(whole + 1));
        if (fraction == 0 || whole + 1 + fraction != text.size())
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

struct Duration {
    double seconds;
    int used;
};

struct ClockTime {
    int hour;
    int minute;
    int used;
};

struct Quarter {
    int offset;
    int used;
};

// One phrase being read: words as written, their tokens, and what is used up.
class Scan {
public:
    QStringList words;
    QStringList tokens;
    QList<bool> consumed;

    // The token at p, or an empty text outside the list or once consumed.
    const QString& at(qsizetype p) const
    {
        static const QString none;
        if (p < 0 || p >= tokens.size() || consumed[p])
            return none;
        return tokens[p];
    }
    bool has(qsizetype p) const { return p >= 0 && p < tokens.size() && !consumed[p]; }
    void consume(qsizetype p)
    {
        if (p >= 0 && p < consumed.size())
            consumed[p] = true;
    }
    void consumeIf(qsizetype p, std::initializer_list<QStringView> accepted)
    {
        if (!has(p))
            return;
        for (const QStringView word : accepted)
            if (tokens[p] == word) {
                consumed[p] = true;
                return;
            }
    }

    std::optional<Duration> duration(qsizetype p) const;
    std::optional<ClockTime> clockTime(qsizetype p) const;
    std::optional<Quarter> quarter(qsizetype q) const;
};

std::optional<Duration> Scan::duration(qsizetype p) const
{
    const Tables& t = tables();
    const QString& first = at(p);
    if (first.isEmpty())
        return std::nullopt;
    if ((first == u"un" || first == u"une") && has(p + 1)) {
        const QString& next = at(p + 1);
        if (next == u"demi-heure")
            return Duration { 1800, 2 };
        if (next == u"demi" && at(p + 2) == u"heure")
            return Duration { 1800, 3 };
        if (next == u"quart" && at(p + 2) == u"d'heure")
            return Duration { 900, 3 };
    }

    const QStringView view(first);
    const qsizetype digits = Decimal::leadingDigits(view);
    if (digits > 0 && digits < view.size()) {
        // « 1h30 »
        if (view[digits] == u'h' && view.size() == digits + 3 && Decimal::isDigit(view[digits + 1])
            && Decimal::isDigit(view[digits + 2])) {
            const auto hours = wholeNumber(view.first(digits));
            const auto minutes = wholeNumber(view.sliced(digits + 1));
            if (hours && minutes)
                return Duration { double(*hours * 3600 + *minutes * 60), 1 };
            return std::nullopt;
        }
        // « 10min », « 2h », « 3j »
        const QStringView letters = view.sliced(digits);
        bool allLetters = true;
        for (const QChar c : letters)
            allLetters = allLetters && c >= u'a' && c <= u'z';
        if (allLetters) {
            const auto unit = t.units.constFind(letters.toString());
            const auto count = wholeNumber(view.first(digits));
            if (unit != t.units.cend() && count)
                return Duration { double(*count) * unit.value(), 1 };
        }
    }

    std::optional<double> count = decimalNumber(first);
    if (!count) {
        const auto word = t.numberWords.constFind(first);
        if (word != t.numberWords.cend())
            count = word.value();
    }
    if (!count)
        return std::nullopt;
    const auto unit = t.units.constFind(at(p + 1));
    if (unit == t.units.cend())
        return std::nullopt;
    if (unit.value() == 3600) {
        if (const auto minutes = wholeNumber(at(p + 2)); minutes && *minutes <= 59)
            return Duration { *count * 3600 + double(*minutes) * 60, 3 };
    }
    return Duration { *count * unit.value(), 2 };
}

std::optional<Quarter> Scan::quarter(qsizetype q) const
{
    const QString& word = at(q);
    if (word == u"et") {
        if (at(q + 1).startsWith(u"demi"))
            return Quarter { 30, 2 };
        if (at(q + 1) == u"quart")
            return Quarter { 15, 2 };
    } else if (word == u"moins" && at(q + 1) == u"le" && at(q + 2) == u"quart") {
        return Quarter { -15, 3 };
    }
    return std::nullopt;
}

ClockTime applied(int hour, const Quarter& quarter, int usedBefore)
{
    if (quarter.offset > 0)
        return ClockTime { hour, quarter.offset, usedBefore + quarter.used };
    return ClockTime { hour == 0 ? 23 : hour - 1, 45, usedBefore + quarter.used };
}

std::optional<ClockTime> Scan::clockTime(qsizetype p) const
{
    const QString& first = at(p);
    if (first.isEmpty())
        return std::nullopt;
    const QStringView view(first);
    const qsizetype digits = Decimal::leadingDigits(view);

    // « 14h », « 14h30 », « 9:05 »
    if ((digits == 1 || digits == 2) && digits < view.size()
        && (view[digits] == u'h' || view[digits] == u':')) {
        const qsizetype rest = view.size() - digits - 1;
        const bool withMinutes
            = rest == 2 && Decimal::isDigit(view[digits + 1]) && Decimal::isDigit(view[digits + 2]);
        if (rest == 0 || withMinutes) {
            const int hour = int(*wholeNumber(view.first(digits)));
            const int minute = withMinutes ? int(*wholeNumber(view.sliced(digits + 1))) : 0;
            if (hour > 23 || minute > 59)
                return std::nullopt;
            if (withMinutes)
                return ClockTime { hour, minute, 1 };
            const QString& next = at(p + 1);
            if (const auto separate = wholeNumber(next);
                separate && next.size() == 2 && *separate < 60)
                return ClockTime { hour, int(*separate), 2 };
            if (const auto q = quarter(p + 1))
                return applied(hour, *q, 1);
            return ClockTime { hour, 0, 1 };
        }
    }

    // « 9 heures », « neuf heures et demie »
    std::optional<qint64> hour = wholeNumber(view);
    if (!hour) {
        const auto word = tables().hourWords.constFind(first);
        if (word != tables().hourWords.cend())
            hour = word.value();
    }
    const QString& unit = at(p + 1);
    if (!hour || (unit != u"h" && unit != u"heure" && unit != u"heures") || *hour > 23)
        return std::nullopt;
    if (const auto minute = wholeNumber(at(p + 2)); minute && *minute <= 59)
        return ClockTime { int(*hour), int(*minute), 3 };
    if (const auto q = quarter(p + 2))
        return applied(int(*hour), *q, 2);
    return ClockTime { int(*hour), 0, 2 };
}

// The offsets a zone uses within two days of a wall-clock instant (taken as if UTC).
QList<int> offsetsAround(qint64 wall, const QTimeZone& zone)
{
    const qint64 span = 2 * 86400;
    QList<int> offsets { zone.offsetFromUtc(
        QDateTime::fromSecsSinceEpoch(wall - span, QTimeZone::utc())) };
    if (zone.hasTransitions()) {
        const auto transitions
            = zone.transitions(QDateTime::fromSecsSinceEpoch(wall - span, QTimeZone::utc()),
                QDateTime::fromSecsSinceEpoch(wall + span, QTimeZone::utc()));
        for (const QTimeZone::OffsetData& t : transitions)
            if (!offsets.contains(t.offsetFromUtc))
                offsets.append(t.offsetFromUtc);
    }
    return offsets;
}

// The first instant showing exactly this wall-clock time; invalid when the time is skipped.
QDateTime exactWallTime(QDate day, QTime time, const QTimeZone& zone)
{
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    std::optional<qint64> first;
    for (const int offset : offsetsAround(wall, zone)) {
        const qint64 instant = wall - offset;
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, QTimeZone::utc())) == offset
            && (!first || instant < *first))
            first = instant;
    }
    if (!first)
        return {};
    return QDateTime::fromSecsSinceEpoch(*first, QTimeZone::utc()).toTimeZone(zone);
}

QDateTime dueFromSeconds(const QDateTime& now, double seconds)
{
    const double ms = seconds * 1000;
    if (!std::isfinite(ms) || ms > 1e15)
        return {};
    return now.addMSecs(qint64(std::llround(ms)));
}

} // namespace

QDateTime resolveWallTime(QDate day, QTime time, const QTimeZone& zone)
{
    const QDateTime exact = exactWallTime(day, time, zone);
    if (exact.isValid())
        return exact;
    // Skipped by a clock change: the first instant after the gap, the transition itself.
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    if (zone.hasTransitions()) {
        const auto from = QDateTime::fromSecsSinceEpoch(wall - 2 * 86400, QTimeZone::utc());
        int before = zone.offsetFromUtc(from);
        for (const QTimeZone::OffsetData& t : zone.transitions(
                 from, QDateTime::fromSecsSinceEpoch(wall + 2 * 86400, QTimeZone::utc()))) {
            const qint64 at = t.atUtc.toSecsSinceEpoch();
            if (t.offsetFromUtc > before && at + before <= wall && wall < at + t.offsetFromUtc)
                return t.atUtc.toTimeZone(zone);
            before = t.offsetFromUtc;
        }
    }
    return QDateTime(day, time, zone);
}

std::optional<ParsedReminder> parseReminder(
    const QString& phrase, const QDateTime& now, const Calendar& calendar)
{
    const Tables& t = tables();
    QString text = phrase;
    text.replace(QChar(0x2019), u'\'');

    Scan scan;
    for (qsizetype from = 0; from < text.size();) {
        if (text[from].isSpace()) {
            ++from;
            continue;
        }
        qsizetype end = from + 1;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        scan.words.append(text.sliced(from, end - from));
        from = end;
    }
    scan.tokens.reserve(scan.words.size());
    for (const QString& word : std::as_const(scan.words))
        scan.tokens.append(token(word));

    // Wake words.
    const auto drop = [&scan](qsizetype n) {
        scan.words.remove(0, n);
        scan.tokens.remove(0, n);
    };
    if (!scan.tokens.isEmpty() && scan.tokens.first() == u"tavio")
        drop(1);
    if (!scan.tokens.isEmpty()
        && (scan.tokens.first() == u"rappelle-moi" || scan.tokens.first() == u"rappel"))
        drop(1);
    else if (scan.tokens.size() >= 2 && scan.tokens[0] == u"rappelle" && scan.tokens[1] == u"moi")
        drop(2);
    scan.consumed = QList<bool>(scan.tokens.size(), false);

    std::optional<double> seconds;
    std::optional<int> dayOffset;
    std::optional<int> weekday;
    std::optional<int> dayOfMonth;
    std::optional<int> month;
    std::optional<int> hour;
    int minute = 0;
    std::optional<int> period;

    for (qsizetype i = 0; i < scan.tokens.size(); ++i) {
        if (scan.consumed[i])
            continue;
        const QString& tok = scan.tokens[i];
        if (tok.isEmpty())
            continue;

        if (tok == u"dans" && !seconds) {
            if (const auto d = scan.duration(i + 1)) {
                seconds = d->seconds;
                for (qsizetype k = i; k <= i + d->used; ++k)
                    scan.consume(k);
                continue;
            }
        }
        if (const auto day = t.weekdays.constFind(tok); day != t.weekdays.cend()) {
            weekday = day.value();
            scan.consume(i);
            scan.consumeIf(i - 1, { u"ce", u"le" });
            scan.consumeIf(i + 1, { u"prochain" });
            continue;
        }
        if (tok == u"demain") {
            scan.consume(i);
            if (scan.at(i - 1) == u"apres") {
                scan.consume(i - 1);
                dayOffset = 2;
            } else {
                dayOffset = 1;
            }
            continue;
        }
        if (tok == u"apres-demain") {
            scan.consume(i);
            dayOffset = 2;
            continue;
        }
        if (tok == u"aujourd'hui") {
            scan.consume(i);
            continue;
        }
        if (const auto part = t.periods.constFind(tok); part != t.periods.cend()) {
            period = part.value();
            scan.consume(i);
            scan.consumeIf(i - 1, { u"ce", u"cet", u"a", u"vers" });
            if (tok == u"midi" || tok == u"minuit")
                hour = part.value();
            continue;
        }
        if (tok == u"apres" && scan.at(i + 1) == u"midi") {
            scan.consume(i);
            scan.consume(i + 1);
            scan.consumeIf(i - 1, { u"cet" });
            period = 14;
            continue;
        }
        if (const auto clock = scan.clockTime(i)) {
            hour = clock->hour;
            minute = clock->minute;
            for (qsizetype k = i; k < i + clock->used; ++k)
                scan.consume(k);
            scan.consumeIf(i - 1, { u"a", u"vers" });
            continue;
        }
        if (!dayOfMonth) {
            if (const auto day = wholeNumber(tok); day && *day >= 1 && *day <= 31) {
                if (const auto m = t.months.constFind(scan.at(i + 1)); m != t.months.cend()) {
                    dayOfMonth = int(*day);
                    month = m.value();
                    scan.consume(i);
                    scan.consume(i + 1);
                    scan.consumeIf(i - 1, { u"le" });
                } else if (scan.at(i - 1) == u"le") {
                    dayOfMonth = int(*day);
                    scan.consume(i - 1);
                    scan.consume(i);
                }
            }
        }
    }

    // The text: what is left, without a leading « de », « que » or « d' ».
    QStringList left;
    for (qsizetype i = 0; i < scan.words.size(); ++i)
        if (!scan.consumed[i])
            left.append(scan.words[i]);
    if (!left.isEmpty()) {
        const QString first = token(left.first());
        if (first == u"de" || first == u"que")
            left.removeFirst();
        else if (first.startsWith(u"d'"))
            left.first() = Text::dropFirst(left.first(), 2);
    }
    const QString remaining = trimPunctuation(left.join(u' '), true);
    if (remaining.isEmpty())
        return std::nullopt;

    if (seconds) {
        const QDateTime due = dueFromSeconds(now, *seconds);
        if (!due.isValid())
            return std::nullopt;
        return ParsedReminder { remaining, due };
    }

    int h = 0;
    if (!period) {
        if (hour)
            h = *hour;
        else if (dayOffset || weekday || dayOfMonth)
            h = 9;
        else
            return std::nullopt;
    } else if (!hour) {
        h = *period;
    } else {
        h = *period > 13 && *hour < 12 ? *hour + 12 : *hour;
    }
    const QTime time(h, minute);
    const QTimeZone& zone = calendar.zone;
    const QDate today = calendar.local(now).date();

    QDateTime due;
    if (dayOffset) {
        due = resolveWallTime(today.addDays(*dayOffset), time, zone);
    } else if (weekday) {
        const int qtDay = (*weekday + 5) % 7 + 1; // Sunday 1 … Saturday 7 to Monday 1 … Sunday 7
        for (int k = 1; k <= 7 && !due.isValid(); ++k)
            if (today.addDays(k).dayOfWeek() == qtDay)
                due = resolveWallTime(today.addDays(k), time, zone);
    } else if (dayOfMonth) {
        // Exact matches only: no substitute for a day the month lacks or a skipped time. Eight
        // years always hold a 29 February.
        const int year = today.year();
        const int limit = month ? 9 : 9 * 12;
        for (int k = 0; k < limit && !due.isValid(); ++k) {
            const int y = month ? year + k : year + (today.month() - 1 + k) / 12;
            const int m = month ? *month : (today.month() - 1 + k) % 12 + 1;
            const QDate day(y, m, *dayOfMonth);
            if (!day.isValid())
                continue;
            const QDateTime candidate = exactWallTime(day, time, zone);
            if (candidate.isValid() && candidate > now)
                due = candidate;
        }
    } else {
        due = resolveWallTime(today, time, zone);
        if (!(due > now))
            due = resolveWallTime(today.addDays(1), time, zone);
    }
    if (!due.isValid())
        return std::nullopt;
    return ParsedReminder { remaining, due };
}
