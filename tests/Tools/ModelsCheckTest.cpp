#include "Tools/ModelsCheck.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Volume facts and sizes chosen by the test: a file's size is the number it holds.
struct Probe {
    std::optional<ModelsProbe::Volume> volume = ModelsProbe::Volume { 100'000'000'000, "ext4" };
    QStringList asked;

    ModelsProbe make()
    {
        ModelsProbe probe;
        probe.volume = [this](const QString& path) {
            asked.append(path);
            return volume;
        };
        probe.size = [](const QString& path) -> qint64 {
            const QFileInfo info(path);
            if (info.isSymLink() || !info.isFile())
                return 0;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return 0;
            return file.readAll().trimmed().toLongLong();
        };
        return probe;
    }
};

void writeSize(const TempEnv& env, const QString& relative, qint64 bytes)
{
    QVERIFY(env.writeFile(relative, QByteArray::number(bytes)));
}

} // namespace

class ModelsCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFolderTakesVolumeFromParent()
    {
        TempEnv env;
        Probe probe;
        const QString folder = env.path(u"disk/Models"_s);
        const ModelsReport report = checkModels(
            ToolsEnv { u"VUN_MODELS="_s + folder + u"/sub"_s }, env.home(), probe.make());
        QVERIFY(!report.folderExists);
        QCOMPARE(probe.asked, QStringList { env.root() });
        QCOMPARE(report.problems(env.home()),
            QStringList { u"Le dossier des modèles "_s + folder
                + u"/sub est introuvable (disque débranché ?)"_s });
    }

    // A folder written from the home is the given home's, shown shortened from it.
    void homeInTheFileIsTheGivenHome()
    {
        TempEnv env;
        Probe probe;
        for (const QString& written : { u"$HOME/Modeles"_s, u"~/Modeles"_s }) {
            const ModelsReport report
                = checkModels(ToolsEnv { u"VUN_MODELS="_s + written }, env.home(), probe.make());
            QCOMPARE(report.folder, env.home() + u"/Modeles"_s);
            QCOMPARE(report.problems(env.home()),
                QStringList { u"Le dossier des modèles ~/Modeles est introuvable (disque "_s
                              u"débranché ?)"_s });
        }
    }

    void defaultFolderIsModelsInHome()
    {
        TempEnv env;
        QVERIFY(QDir().mkpath(env.home() + u"/Models"_s));
        Probe probe;
        const ModelsReport report = checkModels(ToolsEnv { u"A=1"_s }, env.home(), probe.make());
        QCOMPARE(report.folder, env.home() + u"/Models"_s);
        QVERIFY(report.folderExists);
        QVERIFY(report.problems(env.home()).isEmpty());
    }

    void volumeFacts_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QStringList>("problems");
        const QString fat
            = u"Le disque de ~/Models est en FAT32 : un modèle de plus de 4 Go n\u2019y tient pas"_s;
        QTest::newRow("vfat") << QByteArray("vfat") << qint64(40'000'000'000)
                              << QStringList { fat };
        QTest::newRow("msdos") << QByteArray("MSDOS") << qint64(40'000'000'000)
                               << QStringList { fat };
        QTest::newRow("exfat") << QByteArray("exfat") << qint64(40'000'000'000) << QStringList {};
        QTest::newRow("exactly the threshold")
            << QByteArray("ext4") << ModelsReport::lowFree << QStringList {};
        QTest::newRow("one byte under")
            << QByteArray("ext4") << ModelsReport::lowFree - 1
            << QStringList { u"Plus que 30 Go libres pour les modèles"_s };
        QTest::newRow("fat and low")
            << QByteArray("vfat") << qint64(4'200'000'000)
            << QStringList { fat, u"Plus que 4,2 Go libres pour les modèles"_s };
    }

    void volumeFacts()
    {
        QFETCH(QByteArray, type);
        QFETCH(qint64, free);
        QFETCH(QStringList, problems);
        TempEnv env;
        QVERIFY(QDir().mkpath(env.home() + u"/Models"_s));
        Probe probe;
        probe.volume = ModelsProbe::Volume { free, type };
        const ModelsReport report = checkModels(ToolsEnv {}, env.home(), probe.make());
        QCOMPARE(report.problems(env.home()), problems);
    }

    void unreadableVolume()
    {
        TempEnv env;
        Probe probe;
        probe.volume = std::nullopt;
        const ModelsReport report = checkModels(ToolsEnv {}, env.home(), probe.make());
        QVERIFY(!report.freeBytes);
        QVERIFY(!report.fat);
    }

    void settingsOutside()
    {
        TempEnv env;
        const QString folder = env.home() + u"/Models"_s;
        QVERIFY(QDir().mkpath(folder + u"/ollama"_s));
        QVERIFY(QFile::link(folder + u"/ollama"_s, env.home() + u"/link"_s));
        Probe probe;
        const auto outside = [&](const QString& text) {
            return checkModels(
                ToolsEnv { u"VUN_MODELS="_s + folder + u"\n"_s + text }, env.home(), probe.make())
                .settingsOutside;
        };
        QCOMPARE(outside(u"OLLAMA_MODELS=$VUN_MODELS\nHF_HOME=$VUN_MODELS/hf"_s), QStringList {});
        QCOMPARE(outside(u"OLLAMA_MODELS="_s + env.home() + u"/link/x"_s), QStringList {});
        QCOMPARE(outside(u"OLLAMA_MODELS="_s + folder + u"-old\nHF_HOME=/tmp"_s),
            (QStringList { u"OLLAMA_MODELS"_s, u"HF_HOME"_s }));
        // The last definition counts.
        QCOMPARE(outside(u"HF_HOME=/tmp\nHF_HOME=$VUN_MODELS"_s), QStringList {});

        const ModelsReport report = checkModels(
            ToolsEnv { u"VUN_MODELS="_s + folder + u"\nHF_HOME=/tmp"_s }, env.home(), probe.make());
        QCOMPARE(report.problems(env.home()),
            QStringList { u"HF_HOME envoie des modèles hors de ~/Models"_s });
    }

    void strays()
    {
        TempEnv env;
        const QString folder = env.home() + u"/Models"_s;
        QVERIFY(QDir().mkpath(folder));
        // At the threshold, counted across hidden items and sub-folders.
        writeSize(env, u"home/.cache/huggingface/hub/a"_s, 300'000'000);
        writeSize(env, u"home/.cache/huggingface/.hidden"_s, 200'000'000);
        // Just under it.
        writeSize(env, u"home/.lmstudio/models/m"_s, 499'999'999);
        // A link inside the place is not followed.
        writeSize(env, u"elsewhere/big"_s, 9'000'000'000);
        // The place itself may be a link: its target is summed.
        QVERIFY(QFile::link(env.path(u"elsewhere"_s), env.home() + u"/.cache/mlx"_s));
        QVERIFY(QDir().mkpath(env.home() + u"/.cache/lm-studio"_s));
        QVERIFY(QFile::link(env.path(u"elsewhere"_s), env.home() + u"/.cache/lm-studio/l"_s));
        // The Ollama place links into the folder: never reported.
        writeSize(env, u"home/Models/ollama/blob"_s, 9'000'000'000);
        QVERIFY(QDir().mkpath(env.home() + u"/.ollama"_s));
        QVERIFY(QFile::link(folder + u"/ollama"_s, env.home() + u"/.ollama/models"_s));

        Probe probe;
        const ModelsReport report = checkModels(ToolsEnv {}, env.home(), probe.make());
        const QList<ModelsReport::Stray> expected {
            { env.home() + u"/.cache/huggingface"_s, 500'000'000 },
            { env.home() + u"/.cache/mlx"_s, 9'000'000'000 },
        };
        QCOMPARE(report.strays, expected);
        QCOMPARE(report.problems(env.home()),
            (QStringList { u"0,5 Go de modèles dans ~/.cache/huggingface, hors de ~/Models"_s,
                u"9,0 Go de modèles dans ~/.cache/mlx, hors de ~/Models"_s }));
    }

    void placeHoldingTheFolderSkipsIt()
    {
        TempEnv env;
        const QString folder = env.home() + u"/.cache/huggingface/Models"_s;
        writeSize(env, u"home/.cache/huggingface/Models/big"_s, 9'000'000'000);
        writeSize(env, u"home/.cache/huggingface/small"_s, 600'000'000);
        Probe probe;
        const ModelsReport report
            = checkModels(ToolsEnv { u"VUN_MODELS="_s + folder }, env.home(), probe.make());
        const QList<ModelsReport::Stray> expected { { env.home() + u"/.cache/huggingface"_s,
            600'000'000 } };
        QCOMPARE(report.strays, expected);
    }

    void gigabytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("just under ten") << qint64(9'960'000'000) << u"10,0 Go"_s;
        QTest::newRow("ten") << qint64(10'000'000'000) << u"10 Go"_s;
        QTest::newRow("half rounds up") << qint64(12'500'000'000) << u"13 Go"_s;
        QTest::newRow("one decimal") << qint64(4'200'000'000) << u"4,2 Go"_s;
        QTest::newRow("zero") << qint64(0) << u"0,0 Go"_s;
    }

    void gigabytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(::gigabytes(bytes), text);
    }

    void parseVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version"); // null: none
        QTest::newRow("none") << u"ollama version is unknown"_s << QString();
        QTest::newRow("beta") << u"opencode v2.10.1-beta"_s << u"2.10.1"_s;
        QTest::newRow("four parts") << u"1.2.3.4"_s << u"1.2.3"_s;
        QTest::newRow("two parts") << u"tool 0.9"_s << u"0.9"_s;
    }

    void parseVersion()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QCOMPARE(::parseVersion(text).value_or(QString()), version);
    }

    void isInsideCompares_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("itself") << u"/a/Models"_s << u"/a/Models/"_s << true;
        QTest::newRow("below") << u"/a/Models/x/../y"_s << u"/a/Models"_s << true;
        QTest::newRow("sibling with the same start") << u"/a/Models2"_s << u"/a/Models"_s << false;
        QTest::newRow("dot-dot out") << u"/a/Models/../b"_s << u"/a/Models"_s << false;
    }

    void isInsideCompares()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(isInside(path, folder), inside);
    }

    void devTools()
    {
        QCOMPARE(DevTool::all().size(), 2);
        QCOMPARE(DevTool::all().first().binary, u"ollama"_s);
        QCOMPARE(ruddoPath().first(), u"/home/linuxbrew/.linuxbrew/bin"_s);
    }
};

TAVIO_TEST(ModelsCheckTest)
#include "ModelsCheckTest.moc"
