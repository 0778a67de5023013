#include "Tavio/Settings/ToolsPane.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Tavio/Settings/SettingsRows.h"
#include "support/FakePasteboard.h"
#include "support/FakeSessionEnvironment.h"
#include "support/FakeWorkspace.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A pane over a test home: stub tools in two folders, a settings file that puts the models
// at ~/Models, a roomy volume, and doubles for the clipboard, the workspace and the session.
struct Pane {
    TempEnv env;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeSessionEnvironment session;
    SystemClock clock;
    std::unique_ptr<ToolsModel> model;
    std::unique_ptr<ToolsPane> pane;
    QString settings = env.path(u"config/vun/outils.env"_s);
    QString folder = env.home() + u"/Models"_s;

    explicit Pane(const QByteArray& moreSettings = {}, bool write = true)
    {
        tool(u"local/bin/ollama"_s, "echo 'ollama version is 0.5.7'");
        tool(u"home/.local/bin/ollama"_s, "echo 'ollama version is 0.9.1'");
        tool(u"home/.local/bin/opencode"_s, "echo 'opencode, the coding agent'");
        if (write)
            QVERIFY(env.writeFile(
                u"config/vun/outils.env"_s, "VUN_MODELS=" + folder.toUtf8() + '\n' + moreSettings));
        ModelsProbe probe = ModelsProbe::system();
        probe.volume = [](const QString&) {
            return std::optional(ModelsProbe::Volume { 42'000'000'000, "ext4" });
        };
        model = std::make_unique<ToolsModel>(
            defaults, clock, ToolsModel::CheckInputs { settings, env.home(), probe });
    }
    void tool(const QString& relative, const QByteArray& body)
    {
        QVERIFY(env.writeFile(relative, "#!/bin/sh\n" + body + '\n',
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    ToolsPane& make()
    {
        pane = std::make_unique<ToolsPane>(*model, pasteboard, workspace, session,
            ToolsPane::Paths { settings, env.home(),
                { env.path(u"local/bin"_s), u"~/.local/bin"_s, u"~/.cargo/bin"_s } });
        pane->resize(640, 900);
        return *pane;
    }
    // Shows the pane and waits for its check and its tool search.
    void showAndSettle()
    {
        QSignalSpy reloaded(pane.get(), &ToolsPane::reloaded);
        pane->show();
        QVERIFY(reloaded.wait(10000));
    }
    Row* row(const QString& name) const { return pane->findChild<Row*>(name); }
    QPushButton* button(const QString& name) const { return pane->findChild<QPushButton*>(name); }
    QStringList problems() const
    {
        QStringList lines;
        for (QLabel* label : pane->findChildren<QLabel*>(u"problemText"_s))
            lines.append(label->text());
        return lines;
    }
    void grab(const QString& name) const
    {
        const QString shots = env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        const QImage image = pane->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(shots + u'/' + name + u".png"_s));
    }
};

} // namespace

class ToolsPaneTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodFolderAndTools()
    {
        Pane p;
        QVERIFY(QDir().mkpath(p.folder));
        p.make();
        // Until the first check ends, the models section waits and every tool is missing.
        QVERIFY(p.pane->findChild<QLabel*>(u"checking"_s));
        QCOMPARE(p.row(u"tool:Ollama"_s)->helpLabel()->text(),
            u"Fait tourner les modèles sur cet ordinateur · pas installé (ou hors de portée "
            u"d’Ruddo)"_s);
        p.showAndSettle();
        QVERIFY(!p.pane->findChild<QLabel*>(u"checking"_s));
        p.grab(u"good"_s);

        // The earlier folder wins; a version that cannot be read is said so.
        QCOMPARE(p.pane->found().value(u"Ollama"_s).path, p.env.path(u"local/bin/ollama"_s));
        QCOMPARE(p.row(u"tool:Ollama"_s)->helpLabel()->text(),
            u"Fait tourner les modèles sur cet ordinateur · version 0.5.7 · "_s
                + p.env.path(u"local/bin/ollama"_s));
        QCOMPARE(p.row(u"tool:OpenCode"_s)->helpLabel()->text(),
            u"Les petits bugs d’Ruddo avec un modèle local · version inconnue · "
            u"~/.local/bin/opencode"_s);

        auto* update = qobject_cast<QPushButton*>(p.row(u"tool:Ollama"_s)->control());
        QCOMPARE(update->text(), u"Copier la commande de mise à jour"_s);
        QCOMPARE(update->toolTip(), u"brew upgrade ollama"_s);
        update->click();
        QCOMPARE(p.pasteboard.text(), std::optional(u"brew upgrade ollama"_s));
        QCOMPARE(p.pane->saved(), u"Copié : brew upgrade ollama"_s);
        QCOMPARE(p.pane->findChild<QLabel*>(u"saved"_s)->text(), p.pane->saved());

        // The good line and no labels; the folder's free space.
        auto* good = p.pane->findChild<StatusText*>(u"good"_s);
        QVERIFY(good);
        QCOMPARE(good->statusText(), u"Tous les modèles sont dans ~/Models"_s);
        QVERIFY(good->ok());
        QVERIFY(p.problems().isEmpty());
        QCOMPARE(p.row(u"modelsFolder"_s)->helpLabel()->text(), u"42 Go libres sur ce disque"_s);
        QCOMPARE(p.button(u"folder"_s)->text(), u"Afficher"_s);
    }

    void problemsAndCreate()
    {
        Pane p("OLLAMA_MODELS=/srv/ailleurs\n");
        p.make();
        p.showAndSettle();
        p.grab(u"problems"_s);
        QVERIFY(!p.pane->findChild<StatusText*>(u"good"_s));
        const QStringList problems = p.problems();
        QCOMPARE(problems, p.model->report()->problems(p.env.home()));
        QVERIFY(problems.size() >= 2);
        QVERIFY(problems.first().contains(u"introuvable"_s));

        // "Créer" makes the folder, opens it, and the row turns to "Afficher".
        QCOMPARE(p.button(u"folder"_s)->text(), u"Créer"_s);
        QSignalSpy changed(p.model.get(), &ToolsModel::reportChanged);
        p.button(u"folder"_s)->click();
        QVERIFY(QFileInfo(p.folder).isDir());
        QCOMPARE(p.workspace.opened().last().url, QUrl::fromLocalFile(p.folder));
        // The check runs on the thread pool, which a loaded machine can hold up for a while.
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 30000);
        QCOMPARE(p.button(u"folder"_s)->text(), u"Afficher"_s);
    }

    void saveApplies()
    {
        Pane p;
        QVERIFY(QDir().mkpath(p.folder));
        p.make();
        p.showAndSettle();
        const QString text = u"VUN_MODELS="_s + p.folder + u"\nOLLAMA_HOST=127.0.0.1:11434\n"_s;
        p.pane->setText(text);
        QSignalSpy reloaded(p.pane.get(), &ToolsPane::reloaded);
        p.button(u"save"_s)->click();
        QTRY_COMPARE(p.pane->saved(), u"Enregistré et appliqué"_s);
        QCOMPARE(QString::fromUtf8(p.env.readFile(u"config/vun/outils.env"_s)), text);
        QCOMPARE(p.session.sets.size(), 1);
        QCOMPARE(p.session.variables->value(u"OLLAMA_HOST"_s), u"127.0.0.1:11434"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 10000);

        // A second save over the pane's own write goes through as well.
        p.pane->setText(text + u"HF_HOME="_s + p.folder + u"/hf\n"_s);
        p.pane->save();
        QTRY_COMPARE(p.session.sets.size(), 2);
        QTRY_COMPARE(p.pane->saved(), u"Enregistré et appliqué"_s);
        QThreadPool::globalInstance()->waitForDone();
    }

    void failingSaveAppliesNothing()
    {
        Pane p({}, false);
        // The settings folder is a file: nothing can be written under it.
        QVERIFY(p.env.writeFile(u"config/vun"_s, "not a folder"));
        p.make();
        QCOMPARE(p.pane->text(), ToolsEnv::defaultText());
        p.pane->save();
        QVERIFY2(p.pane->saved().startsWith(u"Pas enregistré : "_s), qPrintable(p.pane->saved()));
        QVERIFY(p.pane->saved().size() > u"Pas enregistré : "_s.size());
        QVERIFY(p.session.sets.isEmpty());
        QCOMPARE(p.session.reads, 0);
    }

    void editsElsewhereAreKept()
    {
        Pane p;
        p.make();
        p.pane->setText(u"VUN_MODELS=/stale\n"_s);
        // Another editor writes the file after the pane read it.
        QVERIFY(p.env.writeFile(u"config/vun/outils.env"_s, "VUN_MODELS=/fresh\n"));
        p.pane->save();
        QVERIFY(p.pane->saved().startsWith(u"Pas enregistré : "_s));
        QVERIFY(p.pane->saved().contains(u"changé sur le disque"_s));
        QCOMPARE(p.env.readFile(u"config/vun/outils.env"_s), "VUN_MODELS=/fresh\n");
        QVERIFY(p.session.sets.isEmpty());

        // "Ouvrir le fichier" opens it without writing the pane's text over it.
        p.button(u"openFile"_s)->click();
        QCOMPARE(p.env.readFile(u"config/vun/outils.env"_s), "VUN_MODELS=/fresh\n");
        QCOMPARE(p.workspace.opened().last().url, QUrl::fromLocalFile(p.settings));
    }

    void openFileWritesAMissingOne()
    {
        Pane p({}, false);
        p.make();
        p.pane->setText(u"VUN_MODELS=~/Modèles\n"_s);
        p.pane->openFile();
        QCOMPARE(QString::fromUtf8(p.env.readFile(u"config/vun/outils.env"_s)),
            u"VUN_MODELS=~/Modèles\n"_s);
        QCOMPARE(p.workspace.opened().size(), 1);
        QVERIFY(p.session.sets.isEmpty());
        QCOMPARE(p.pane->saved(), QString());
        // The file it wrote is its own: a save over it goes through.
        p.pane->save();
        QTRY_COMPARE(p.pane->saved(), u"Enregistré et appliqué"_s);
        QThreadPool::globalInstance()->waitForDone();
    }

    void openFileSaysWhenItCannotWrite()
    {
        Pane p({}, false);
        p.make();
        // The store's lock cannot be opened: the write fails.
        QVERIFY(QDir().mkpath(p.settings + u".lock"_s));
        p.pane->openFile();
        QVERIFY(!QFile::exists(p.settings));
        QVERIFY2(p.pane->saved().startsWith(u"Pas enregistré : Impossible de verrouiller"_s),
            qPrintable(p.pane->saved()));
        // Opened all the same.
        QCOMPARE(p.workspace.opened().size(), 1);
    }
};

TAVIO_TEST(ToolsPaneTest)
#include "ToolsPaneTest.moc"
