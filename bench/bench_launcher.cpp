// Typing a word in the launcher over 20,000 candidates: 2,000 applications, 8,000 quick links,
// 5,000 notes-app tasks and 5,000 recent references. One iteration is one keystroke: the query
// set, the rows gathered, ranked, capped and built. Target under 5 ms on one core (run it under
// taskset -c N). The candidates' names are also written to launcher-candidates.txt in the
// temporary folder, for a comparison with `fzf --filter rapport < launcher-candidates.txt`.
// Also a keystroke over 5,000 browser bookmarks alone, target under 1 ms.
#include "Launcher/LauncherRig.h"

#include "Base/TavioHome.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList pool { u"rapport"_s, u"agenda"_s, u"facture"_s, u"réunion"_s, u"projet"_s,
    u"budget"_s, u"client"_s, u"équipe"_s, u"planning"_s, u"contrat"_s, u"devis"_s, u"relance"_s,
    u"archive"_s, u"tableau"_s, u"données"_s, u"compte"_s, u"mission"_s, u"notes"_s };

QString nameOf(int i)
{
    return pool[i % pool.size()] + u' ' + pool[(i / pool.size()) % pool.size()] + u' '
        + QString::number(i);
}

QByteArray compact(const QJsonDocument& document)
{
    return document.toJson(QJsonDocument::Compact);
}

struct Typing {
    LauncherRig rig;
    QStringList names;

    Typing()
    {
        TempEnv& env = rig.rig.env;
        for (int i = 0; i < 2000; ++i) {
            const QString name = u"Appli "_s + nameOf(i);
            env.writeFile(env.data() + u"/applications/app%1.desktop"_s.arg(i),
                "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\n");
            names.append(name);
        }
        env.setVariable("XDG_DATA_DIRS", env.path(u"none"_s).toUtf8());
        QJsonArray links;
        for (int i = 0; i < 8000; ++i) {
            const QString name = nameOf(i + 2000);
            links.append(QJsonObject { { u"name"_s, name },
                { u"url"_s,
                    u"https://lien%1.exemple.fr/%2"_s.arg(i).arg(pool[i % pool.size()]) } });
            names.append(name);
        }
        env.writeFile(env.data() + u"/Tavio/links.json"_s, compact(QJsonDocument(links)));
        QJsonArray tasks;
        for (int i = 0; i < 5000; ++i) {
            const QString text = nameOf(i + 10000);
            tasks.append(QJsonObject { { u"text"_s, text }, { u"due"_s, u"aujourd’hui"_s },
                { u"overdue"_s, false }, { u"vault"_s, u"Perso"_s },
                { u"note"_s, u"Projets/Bench"_s }, { u"link"_s, u"odrin://open"_s },
                { u"due_at"_s, QJsonValue::Null } });
            names.append(text);
        }
        env.writeFile(env.documents() + u"/Odrin/.tasks-today.json"_s,
            compact(QJsonDocument(QJsonObject { { u"date"_s, u"2025-06-02"_s }, { u"open"_s, 5000 },
                { u"today"_s, 5000 }, { u"overdue"_s, 0 }, { u"week"_s, 5000 },
                { u"generator"_s, u"bench"_s }, { u"tasks"_s, tasks } })));
        QJsonArray recents;
        for (int i = 0; i < 5000; ++i) {
            const QString title = nameOf(i + 15000);
            recents.append(
                QJsonObject { { u"ref"_s, u"vun:note/B%1"_s.arg(i) }, { u"title"_s, title },
                    { u"at"_s, u"2025-06-01T09:00:00Z"_s }, { u"app"_s, u"odrin"_s } });
            names.append(title);
        }
        env.writeFile(TavioHome::file(u"recent-refs.json"_s), compact(QJsonDocument(recents)));

        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::search);
        QFile list(QDir::tempPath() + u"/launcher-candidates.txt"_s);
        if (list.open(QIODevice::WriteOnly))
            list.write(names.join(u'\n').toUtf8() + '\n');
    }
};

// Types "rapport" a letter at a time, again and again, and counts the rows shown on average.
void typeWord(benchmark::State& state, LauncherModel& model)
{
    const QString word = u"rapport"_s;
    qsizetype rows = 0;
    int i = 0;
    for (auto _ : state) {
        model.setQuery(word.left(1 + i % word.size()));
        rows += model.search().items().size();
        ++i;
    }
    state.counters["rows"] = benchmark::Counter(double(rows) / std::max(i, 1));
}

void BM_keystroke(benchmark::State& state)
{
    static Typing typing;
    LauncherModel& model = *typing.rig.model;
    typeWord(state, model);
    if (model.apps().size() + model.search().links().size() + model.search().tasks().size()
            + model.search().recents().size()
        != 20000)
        state.SkipWithError("the candidates were not all loaded");
}
BENCHMARK(BM_keystroke)->Iterations(700)->Unit(benchmark::kMillisecond);

// 5,000 bookmarks in one Chrome profile, and nothing else to search.
struct Bookmarked {
    LauncherRig rig;

    Bookmarked()
    {
        TempEnv& env = rig.rig.env;
        QJsonArray children;
        for (int i = 0; i < 5000; ++i)
            children.append(QJsonObject { { u"type"_s, u"url"_s }, { u"name"_s, nameOf(i) },
                { u"url"_s,
                    u"https://site%1.exemple.fr/%2/page"_s.arg(i).arg(pool[i % pool.size()]) } });
        const QJsonObject bar { { u"type"_s, u"folder"_s }, { u"name"_s, u"Barre"_s },
            { u"children"_s, children } };
        env.writeFile(env.config() + u"/google-chrome/Default/Bookmarks"_s,
            compact(QJsonDocument(
                QJsonObject { { u"roots"_s, QJsonObject { { u"bookmark_bar"_s, bar } } } })));
        rig.makeSearching("[]");
    }
};

void BM_keystrokeBookmarks(benchmark::State& state)
{
    static Bookmarked bookmarked;
    typeWord(state, *bookmarked.rig.model);
    if (bookmarked.rig.bookmarks->search({}).size() != 5000)
        state.SkipWithError("the bookmarks were not all loaded");
}
BENCHMARK(BM_keystrokeBookmarks)->Iterations(700)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
