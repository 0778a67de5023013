// Fuzzy ranking of 20,000 candidate titles (apps, links, files) for 1-, 3- and 8-letter
// queries, on keys folded once when the list is built, as the launcher does on every
// keystroke (a list of more than 6,144 keys is scored on up to four threads; the time is the
// calling thread's wait): target under 1 ms per query, on Latin titles and on titles that each
// hold €, ™ or an emoji, on file paths, on decomposed accents beside emoji, and on lines of about
// 190 characters such as copied text. Also the building of those keys, once per list, and the
// ranking that folds every key again. The reminder phrase parser on 1,000 phrases, target under 50
// ms.
#include "Launch/Fuzzy.h"
#include "Launch/ReminderParser.h"

#include <QStringList>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

constexpr int candidateCount = 20000;
constexpr int phraseCount = 1000;

// The same sequence on every run.
struct Sequence {
    std::uint64_t seed = 0x5DEECE66DULL;
    std::uint64_t next(std::uint64_t bound)
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % bound;
    }
    const QString& pick(const QStringList& pool)
    {
        return pool.at(qsizetype(next(std::uint64_t(pool.size()))));
    }
};

const QStringList& candidates()
{
    static const QStringList titles = [] {
        const QStringList apps { u"Calculatrice"_s, u"Terminal"_s, u"Fichiers"_s,
            u"Éditeur de texte"_s, u"Firefox"_s, u"Thunderbird"_s, u"LibreOffice Writer"_s,
            u"LibreOffice Calc"_s, u"Paramètres"_s, u"Notes du jour"_s, u"Agenda"_s, u"Musique"_s,
            u"Visionneuse d’images"_s, u"Capture d’écran"_s, u"Moniteur système"_s, u"Horloges"_s,
            u"Météo"_s, u"Cartes"_s };
        const QStringList words { u"Facture"_s, u"Réunion"_s, u"équipe"_s, u"Budget"_s, u"Devis"_s,
            u"contrat"_s, u"Présentation"_s, u"projet"_s, u"Orbeline"_s, u"notes"_s, u"Marché"_s,
            u"client"_s, u"Rapport"_s, u"annuel"_s, u"Photos"_s, u"vacances"_s, u"Noël"_s,
            u"document"_s, u"Hub"_s, u"VUN"_s, u"tâches"_s, u"comptes"_s, u"santé"_s };
        const QStringList extensions { u".pdf"_s, u".docx"_s, u".xlsx"_s, u".png"_s, u".md"_s,
            u".csv"_s, u""_s };
        Sequence s;
        QStringList out;
        out.reserve(candidateCount);
        for (int i = 0; i < candidateCount; ++i) {
            switch (s.next(3)) {
            case 0:
                out.append(s.pick(apps));
                break;
            case 1: // a link
                out.append(s.pick(words) + u' ' + s.pick(words));
                break;
            default: { // a file
                QString name = s.pick(words);
                for (int w = int(s.next(4)); w > 0; --w)
                    name += (s.next(2) ? u'_' : u' ') + s.pick(words);
                name += u'-' + QString::number(2020 + s.next(6)) + u'-'
                    + QString::number(1 + s.next(12));
                out.append(name + s.pick(extensions));
            }
            }
        }
        return out;
    }();
    return titles;
}

// The same titles, each holding one of the signs that used to need segmentation.
const QStringList& symbolCandidates()
{
    static const QStringList titles = [] {
        const QStringList signs { u" 12 €"_s, u"™"_s, u" 🎉"_s, u" €"_s, u" ☕"_s, u"™ 2025"_s };
        Sequence s;
        QStringList out;
        out.reserve(candidateCount);
        for (const QString& title : candidates())
            out.append(title + s.pick(signs));
        return out;
    }();
    return titles;
}

// File paths as a file search gives them, about 46 characters each.
const QStringList& pathCandidates()
{
    static const QStringList paths = [] {
        const QStringList users { u"marie"_s, u"paul"_s, u"lea"_s, u"jb"_s };
        const QStringList folders { u"Documents"_s, u"Téléchargements"_s, u"Images"_s, u"Bureau"_s,
            u".config"_s, u"Projets"_s, u"Musique"_s };
        const QStringList inner { u"Orbeline"_s, u"factures"_s, u"2024"_s, u"clients"_s,
            u"vacances"_s, u"src"_s, u"notes"_s, u"archives"_s, u"Réunions"_s };
        const QStringList names { u"rapport_annuel"_s, u"devis-toiture"_s, u"IMG_4021"_s,
            u"budget"_s, u"contrat signé"_s, u"main"_s, u"présentation"_s, u"liste"_s,
            u"CR réunion équipe"_s, u"README"_s };
        const QStringList extensions { u".pdf"_s, u".docx"_s, u".jpg"_s, u".md"_s, u".cpp"_s,
            u".ods"_s, u".txt"_s };
        Sequence s;
        QStringList out;
        out.reserve(candidateCount);
        for (int i = 0; i < candidateCount; ++i) {
            QString path = u"/home/"_s + s.pick(users) + u'/' + s.pick(folders);
            for (int d = 1 + int(s.next(2)); d > 0; --d)
                path += u'/' + s.pick(inner);
            out.append(path + u'/' + s.pick(names) + s.pick(extensions));
        }
        return out;
    }();
    return paths;
}

// Titles whose accents come decomposed (as from some file systems and web pages) and that hold
// emoji of several code points: each key is segmented into characters.
const QStringList& decomposedCandidates()
{
    static const QStringList titles = [] {
        const QStringList emoji { u"👨‍👩‍👧"_s, u"🇫🇷"_s, u"👍🏽"_s, u"🎉"_s,
            u"❤️"_s, u"☕"_s };
        Sequence s;
        QStringList out;
        out.reserve(candidateCount);
        for (const QString& title : candidates()) {
            const QString emojiText = s.pick(emoji);
            out.append((s.next(2) ? emojiText + u' ' + title : title + u' ' + emojiText)
                           .normalized(QString::NormalizationForm_D));
        }
        return out;
    }();
    return titles;
}

// Lines of about 190 characters, as copied text in the clipboard history.
const QStringList& longLineCandidates()
{
    static const QStringList lines = [] {
        const QStringList words { u"le"_s, u"rapport"_s, u"de"_s, u"réunion"_s, u"avec"_s,
            u"l’équipe"_s, u"budget"_s, u"prévu"_s, u"pour"_s, u"la"_s, u"fin"_s, u"du"_s,
            u"mois"_s, u"merci"_s, u"d’envoyer"_s, u"facture"_s, u"client"_s, u"Orbeline"_s,
            u"livraison"_s, u"semaine"_s, u"prochaine"_s, u"contrat"_s, u"signé"_s, u"2025"_s,
            u"bonjour"_s, u"à"_s, u"tous"_s, u"voici"_s, u"les"_s, u"chiffres"_s };
        Sequence s;
        QStringList out;
        out.reserve(candidateCount);
        for (int i = 0; i < candidateCount; ++i) {
            QString line = s.pick(words);
            const qsizetype length = 170 + qsizetype(s.next(40));
            while (line.size() < length)
                line += (s.next(9) == 0 ? u", "_s : u" "_s) + s.pick(words);
            out.append(line + u'.');
        }
        return out;
    }();
    return lines;
}

const auto self = [](const QString& t) -> const QString& { return t; };

void rank(benchmark::State& state, const QStringList& titles, const QString& query)
{
    const FuzzyKeys keys(titles);
    qsizetype kept = 0;
    for ([[maybe_unused]] auto _ : state) {
        QStringList ranked = fuzzyRank(titles, keys, query);
        kept = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["kept"] = double(kept);
    state.SetLabel("per query over 20000 titles, keys folded once");
}

void rankLatin(benchmark::State& state, const QString& query)
{
    rank(state, candidates(), query);
}
void rankSymbols(benchmark::State& state, const QString& query)
{
    rank(state, symbolCandidates(), query);
}
void rankPaths(benchmark::State& state, const QString& query)
{
    rank(state, pathCandidates(), query);
}
void rankDecomposed(benchmark::State& state, const QString& query)
{
    rank(state, decomposedCandidates(), query);
}
void rankLongLines(benchmark::State& state, const QString& query)
{
    rank(state, longLineCandidates(), query);
}

void buildKeys(benchmark::State& state, const QStringList& titles)
{
    for ([[maybe_unused]] auto _ : state) {
        FuzzyKeys keys(titles);
        benchmark::DoNotOptimize(keys);
    }
    state.SetLabel("once per candidate list of 20000 titles");
}

// Folding every key again for each query: what the keys folded once save.
void rankFoldingEachTime(benchmark::State& state, const QStringList& titles)
{
    for ([[maybe_unused]] auto _ : state) {
        QStringList ranked = fuzzyRank(titles, u"ntd"_s, self);
        benchmark::DoNotOptimize(ranked);
    }
    state.SetLabel("per query over 20000 titles, 3 letters");
}

const QStringList& phrases()
{
    static const QStringList list = [] {
        const QStringList wake { u""_s, u"rappelle-moi "_s, u"Tavio, rappel "_s,
            u"rappelle moi "_s };
        const QStringList what { u"d’appeler la banque"_s, u"de sortir le linge"_s,
            u"que le plombier vient"_s, u"réunion avec l’équipe"_s, u"payer le loyer"_s,
            u"acheter du pain"_s, u"arroser les plantes"_s };
        const QStringList when { u"demain matin"_s, u"à 14h30"_s, u"ce soir"_s,
            u"lundi prochain à 9 heures et demie"_s, u"dans 10 minutes"_s, u"dans une demi-heure"_s,
            u"le 14 juillet"_s, u"après-demain vers 17h"_s, u"à 9h moins le quart"_s,
            u"cet après midi"_s, u"le 5"_s, u"dans 2 heures 15"_s, u""_s };
        Sequence s;
        QStringList out;
        for (int i = 0; i < phraseCount; ++i)
            out.append(s.next(2) ? s.pick(wake) + s.pick(when) + u' ' + s.pick(what)
                                 : s.pick(wake) + s.pick(what) + u' ' + s.pick(when));
        return out;
    }();
    return list;
}

void parsePhrases(benchmark::State& state)
{
    const QStringList& list = phrases();
    const Calendar paris { QTimeZone("Europe/Paris"), Qt::Monday };
    const QDateTime now = QDateTime::fromString(u"2025-06-04T08:00:00Z"_s, Qt::ISODate);
    for ([[maybe_unused]] auto _ : state) {
        for (const QString& phrase : list) {
            std::optional<ParsedReminder> parsed = parseReminder(phrase, now, paris);
            benchmark::DoNotOptimize(parsed);
        }
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    state.SetLabel("per 1000 phrases");
}

} // namespace

BENCHMARK_CAPTURE(rankLatin, oneLetter, u"n"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankLatin, threeLetters, u"ntd"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankLatin, eightLetters, u"document"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankSymbols, oneLetter, u"n"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankSymbols, threeLetters, u"ntd"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankSymbols, eightLetters, u"document"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankPaths, oneLetter, u"n"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankPaths, threeLetters, u"ntd"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankPaths, eightLetters, u"document"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankDecomposed, oneLetter, u"n"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankDecomposed, threeLetters, u"ntd"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankDecomposed, eightLetters, u"document"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankLongLines, oneLetter, u"n"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankLongLines, threeLetters, u"ntd"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankLongLines, eightLetters, u"document"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildKeys, latin, candidates())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildKeys, symbols, symbolCandidates())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankFoldingEachTime, latin, candidates())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankFoldingEachTime, symbols, symbolCandidates())->Unit(benchmark::kMillisecond);
BENCHMARK(parsePhrases)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
