#include "Tools/ScriptCommand.h"
#include "Base/Defaults.h"

#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QString lines(const QStringList& list)
{
    return list.join(u'\n');
}

QString fixtures()
{
    return QStringLiteral(TOOLS_FIXTURES);
}

ScriptCommand commandWith(const QList<ScriptArgument>& arguments)
{
    ScriptCommand command;
    command.path = u"/scripts/run.sh"_s;
    command.title = u"Lancer"_s;
    command.arguments = arguments;
    return command;
}

ScriptArgument argument(const QString& placeholder, bool optional = false)
{
    ScriptArgument a;
    a.placeholder = placeholder;
    a.optional = optional;
    return a;
}

ScriptArgument dropdown(const QString& placeholder, const QList<ScriptArgument::Choice>& choices)
{
    ScriptArgument a = argument(placeholder);
    a.type = u"dropdown"_s;
    a.data = choices;
    return a;
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry :
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyFolder(entry.filePath(), to + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
    }
}

} // namespace

class ScriptCommandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title"); // empty: no command
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("arguments");

        const QString title = u"# @raycast.title Sauvegarde"_s;
        QStringList sixty(60, u"# rien"_s);
        QTest::newRow("plain") << lines({ u"#!/bin/bash"_s, title }) << u"Sauvegarde"_s
                               << u"silent"_s << 0;
        QTest::newRow("slashes") << u"// @raycast.title Sauvegarde"_s << u"Sauvegarde"_s
                                 << u"silent"_s << 0;
        QTest::newRow("marker after words")
            << u"# note @raycast.title Sauvegarde"_s << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("marker right after #")
            << u"#@raycast.title Sauvegarde"_s << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("indented") << u" \t # @raycast.title Sauvegarde"_s << u"Sauvegarde"_s
                                  << u"silent"_s << 0;
        QTest::newRow("value trimmed")
            << u"# @raycast.title  \u00A0Sauvegarde \t"_s << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("semicolon comment")
            << u"; @raycast.title Sauvegarde"_s << QString() << QString() << 0;
        QTest::newRow("no marker prefix")
            << u"echo @raycast.title Sauvegarde"_s << QString() << QString() << 0;
        QTest::newRow("marker only") << u"# @raycast."_s << QString() << QString() << 0;
        QTest::newRow("tab after key")
            << u"# @raycast.title\tSauvegarde"_s << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("line break after key")
            << u"# @raycast.title\u2028Sauvegarde"_s << u"\u2028Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("title empty") << u"# @raycast.title"_s << QString() << QString() << 0;
        QTest::newRow("title spaces only")
            << u"# @raycast.title    "_s << QString() << QString() << 0;
        QTest::newRow("capital T")
            << u"# @raycast.Title Sauvegarde"_s << QString() << QString() << 0;
        QTest::newRow("line 60") << lines(QStringList(sixty.mid(1)) << title) << u"Sauvegarde"_s
                                 << u"silent"_s << 0;
        QTest::newRow("line 61") << lines(QStringList(sixty) << title) << QString() << QString()
                                 << 0;
        QTest::newRow("empty lines count")
            << lines(QStringList(60, QString()) << title) << QString() << QString() << 0;
        QTest::newRow("last title wins")
            << lines({ u"# @raycast.title A"_s, u"# @raycast.title B"_s }) << u"B"_s << u"silent"_s
            << 0;
        QTest::newRow("carriage return kept")
            << u"# @raycast.title Sauvegarde\r\n"_s << u"Sauvegarde\r"_s << u"silent"_s << 0;
        QTest::newRow("mode fullOutput") << lines({ title, u"# @raycast.mode fullOutput"_s })
                                         << u"Sauvegarde"_s << u"fullOutput"_s << 0;
        QTest::newRow("mode inline")
            << lines({ title, u"# @raycast.mode inline"_s }) << u"Sauvegarde"_s << u"inline"_s << 0;
        QTest::newRow("mode FullOutput") << lines({ title, u"# @raycast.mode FullOutput"_s })
                                         << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("mode full")
            << lines({ title, u"# @raycast.mode full"_s }) << u"Sauvegarde"_s << u"silent"_s << 0;

        const QString good = u"{\"placeholder\": \"Message\"}"_s;
        QTest::newRow("three arguments") << lines({ title, u"# @raycast.argument1 "_s + good,
            u"# @raycast.argument2 "_s + good, u"# @raycast.argument3 "_s + good })
                                         << u"Sauvegarde"_s << u"silent"_s << 3;
        QTest::newRow("fourth never read")
            << lines({ title, u"# @raycast.argument1 "_s + good, u"# @raycast.argument2 "_s + good,
                   u"# @raycast.argument3 "_s + good, u"# @raycast.argument4 "_s + good })
            << u"Sauvegarde"_s << u"silent"_s << 3;
        QTest::newRow("second without first") << lines(
            { title, u"# @raycast.argument2 "_s + good, u"# @raycast.argument3 "_s + good })
                                              << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("broken first")
            << lines({ title, u"# @raycast.argument1 {nope"_s, u"# @raycast.argument2 "_s + good })
            << u"Sauvegarde"_s << u"silent"_s << 0;
        QTest::newRow("broken second")
            << lines({ title, u"# @raycast.argument1 "_s + good, u"# @raycast.argument2 [1]"_s })
            << u"Sauvegarde"_s << u"silent"_s << 1;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, mode);
        QFETCH(int, arguments);

        const auto command = ScriptCommand::parse(text, u"/s/x.sh"_s);
        if (title.isEmpty()) {
            QVERIFY(!command);
            return;
        }
        QVERIFY(command);
        QCOMPARE(command->title, title);
        QCOMPARE(toString(command->mode), mode);
        QCOMPARE(command->arguments.size(), arguments);
        QCOMPARE(command->path, u"/s/x.sh"_s);
    }

    void parseFields()
    {
        const auto command = ScriptCommand::parse(
            lines({
                u"# @raycast.title Envoyer"_s,
                u"# @raycast.icon 🚀"_s,
                u"# @raycast.packageName Outils"_s,
                u"# @raycast.author quelqu’un"_s, // other keys are ignored
                u"# @raycast.argument1 {\"placeholder\": \"Message\", \"extra\": 1}"_s,
                u"# @raycast.argument2 {\"type\": \"dropdown\", \"optional\": true, "
                u"\"placeholder\": 3,"
                " \"data\": [{\"title\": \"Préprod\", \"value\": \"staging-2\"}]}"_s,
                u"# @raycast.argument3 {\"type\": \"dropdown\", \"data\": [{\"title\": \"A\", \"value\": \"a\"}, {\"title\": \"B\"}]}"_s,
            }),
            u"/home/u/scripts/send.sh"_s);
        QVERIFY(command);
        QCOMPARE(command->icon, std::optional<QString>(u"🚀"_s));
        QCOMPARE(command->packageName, std::optional<QString>(u"Outils"_s));
        QVERIFY(!command->description);
        QCOMPARE(command->fileName(), u"send.sh"_s);
        QCOMPARE(command->folder(), u"/home/u/scripts"_s);
        QCOMPARE(command->arguments.size(), 3);
        QVERIFY(command->arguments[0] == (ScriptArgument { u"text"_s, u"Message"_s, false, {} }));
        QVERIFY(command->arguments[1]
            == (ScriptArgument {
                u"dropdown"_s, QString(), true, { { u"Préprod"_s, u"staging-2"_s } } }));
        // One choice without a value drops them all.
        QVERIFY(command->arguments[2] == (ScriptArgument { u"dropdown"_s, QString(), false, {} }));
    }

    void scan()
    {
        TempEnv env;
        const QString scripts = env.path(u"scripts"_s);
        copyFolder(fixtures() + u"/scripts"_s, scripts);
        // A named pipe must not hang the scan; nobody ever writes to it.
        QCOMPARE(::mkfifo(QFile::encodeName(scripts + u"/pipe.sh"_s).constData(), 0600), 0);
        // A long file whose 8,192-byte prefix ends inside "é" keeps its complete characters.
        QByteArray longFile
            = "# @raycast.title Longue\n# " + QByteArray(8192 - 27, 'x') + "\xc3\xa9 suite\n";
        TestFiles::put(scripts + u"/long.sh"_s, longFile);
        QCOMPARE(longFile.at(8191), '\xc3');
        const QString more = env.home() + u"/more"_s;
        copyFolder(fixtures() + u"/more"_s, more);

        const auto commands = ScriptCommand::scan({ scripts, u"~/more"_s, env.path(u"absent"_s) });
        QStringList found;
        for (const ScriptCommand& command : commands)
            found << command.title + u" @ "_s + command.path.mid(env.root().size());
        QCOMPARE(found,
            QStringList({
                u"Autre dossier @ /home/more/other.sh"_s,
                u"Longue @ /scripts/long.sh"_s,
                u"Zeta @ /scripts/zeta.sh"_s,
                u"Beta @ /scripts/beta.sh"_s,
                u"Beta @ /home/more/beta2.sh"_s,
                u"alpha @ /scripts/alpha.sh"_s,
                u"Émettre @ /scripts/emit.js"_s,
            }));
        QVERIFY(commands.at(2).mode == ScriptCommand::Mode::compact);
    }

    void sortsByCodePoint()
    {
        // "b" without a package first; then by title, capitals before small letters; U+1F600
        // (a surrogate pair) after U+FF01, which UTF-16 order would get wrong.
        TempEnv env;
        const QString folder = env.path(u"s"_s);
        QDir().mkpath(folder);
        const QStringList titles { u"a|z"_s, u"😀|z"_s, u"！|z"_s, u"A|z"_s, u"b|"_s };
        int n = 0;
        for (const QString& entry : titles) {
            const QStringList parts = entry.split(u'|');
            QByteArray text = "# @raycast.title " + parts[0].toUtf8() + "\n";
            if (!parts[1].isEmpty())
                text += "# @raycast.packageName " + parts[1].toUtf8() + "\n";
            TestFiles::put(folder + u"/%1.sh"_s.arg(n++), text);
        }
        QStringList order;
        for (const ScriptCommand& command : ScriptCommand::scan({ folder }))
            order << command.title;
        QCOMPARE(order, QStringList({ u"b"_s, u"A"_s, u"a"_s, u"！"_s, u"😀"_s }));
    }

    void folders()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        const QStringList builtIn = ScriptCommand::defaultFolders();
        QCOMPARE(builtIn.size(), 3);
        for (const QString& folder : builtIn)
            QVERIFY2(folder.startsWith(u"~/"), qPrintable(folder));
        QCOMPARE(ScriptCommand::folders(defaults), builtIn);
        defaults.set(u"scripts.folders"_s, QVariantList { u"/a"_s, 3 });
        QCOMPARE(ScriptCommand::folders(defaults), builtIn);
        defaults.set(u"scripts.folders"_s, QVariantList {});
        QCOMPARE(ScriptCommand::folders(defaults), QStringList());
        defaults.set(u"scripts.folders"_s, QStringList { u"~/x"_s, u"/y"_s });
        QCOMPARE(ScriptCommand::folders(defaults), QStringList({ u"~/x"_s, u"/y"_s }));
    }

    void fill_data()
    {
        QTest::addColumn<QList<ScriptArgument>>("arguments");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("error"); // the text shown, empty on success

        const ScriptArgument env = dropdown(u"Environnement"_s,
            { { u"Production"_s, u"prod-1"_s }, { u"Préprod"_s, u"staging-2"_s } });
        const QList<ScriptArgument> one { argument(u"Message"_s) };
        const QList<ScriptArgument> twoRequired { argument(u"Nom"_s), argument(QString()) };
        const QList<ScriptArgument> twoOptional { argument(u"A"_s, true), argument(u"B"_s, true) };
        const QList<ScriptArgument> three { argument(u"A"_s), argument(u"B"_s), argument(u"C"_s) };

        QTest::newRow("no arguments")
            << QList<ScriptArgument> {} << u"n'importe | quoi"_s << QStringList {} << QString();
        QTest::newRow("one keeps the bar")
            << one << u"  a|b \t"_s << QStringList { u"a|b"_s } << QString();
        QTest::newRow("one missing")
            << one << u" \u2003 "_s << QStringList {} << u"Il manque « Message »."_s;
        QTest::newRow("second missing, unnamed")
            << twoRequired << u"x"_s << QStringList {} << u"Il manque « argument 2 »."_s;
        QTest::newRow("first missing stops")
            << twoRequired << u"|"_s << QStringList {} << u"Il manque « Nom »."_s;
        QTest::newRow("optional empty first")
            << twoOptional << u"|b"_s << QStringList { QString(), u"b"_s } << QString();
        QTest::newRow("optional empty last")
            << twoOptional << u"a|"_s << QStringList { u"a"_s } << QString();
        QTest::newRow("optional none") << twoOptional << QString() << QStringList {} << QString();
        QTest::newRow("extra parts ignored")
            << three << u"a|b|c|d"_s << QStringList { u"a"_s, u"b"_s, u"c"_s } << QString();
        QTest::newRow("spaces around bars")
            << twoRequired << u"  a | b  "_s << QStringList { u"a"_s, u"b"_s } << QString();
        QTest::newRow("choice by folded title") << QList<ScriptArgument> { env } << u"preprod"_s
                                                << QStringList { u"staging-2"_s } << QString();
        QTest::newRow("choice by capital title") << QList<ScriptArgument> { env } << u"PRÉPROD"_s
                                                 << QStringList { u"staging-2"_s } << QString();
        QTest::newRow("choice by value") << QList<ScriptArgument> { env } << u"Staging-2"_s
                                         << QStringList { u"staging-2"_s } << QString();
        QTest::newRow("not a choice")
            << QList<ScriptArgument> { env } << u"prod"_s << QStringList {}
            << u"« Environnement » : choisis parmi Production, Préprod."_s;
        QTest::newRow("dropdown without choices")
            << QList<ScriptArgument> { dropdown(u"X"_s, {}) } << u"libre"_s
            << QStringList { u"libre"_s } << QString();
        ScriptArgument capital = env;
        capital.type = u"Dropdown"_s;
        QTest::newRow("Dropdown is free text") << QList<ScriptArgument> { capital } << u"prod"_s
                                               << QStringList { u"prod"_s } << QString();
    }

    void fill()
    {
        QFETCH(QList<ScriptArgument>, arguments);
        QFETCH(QString, input);
        QFETCH(QStringList, values);
        QFETCH(QString, error);

        const auto filled = commandWith(arguments).fill(input);
        if (error.isEmpty()) {
            QVERIFY(std::holds_alternative<QStringList>(filled));
            QCOMPARE(std::get<QStringList>(filled), values);
        } else {
            QVERIFY(std::holds_alternative<ScriptCommand::FillError>(filled));
            QCOMPARE(std::get<ScriptCommand::FillError>(filled).text(), error);
        }
    }

    void fillErrorPayload()
    {
        const auto filled
            = commandWith({ dropdown(QString(), { { u"Un"_s, u"1"_s }, { u"Deux"_s, u"2"_s } }) })
                  .fill(u"trois"_s);
        QVERIFY(std::get<ScriptCommand::FillError>(filled)
            == (ScriptCommand::FillError { ScriptCommand::FillError::Kind::notAChoice,
                u"argument 1"_s, { u"Un"_s, u"Deux"_s } }));
    }

    void looksRisky_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("risky");

        QTest::newRow("Déploie") << u"Déploie le site"_s << u"/s/site.sh"_s << true;
        QTest::newRow("file name push") << u"Mettre à jour"_s << u"/s/push-prod.sh"_s << true;
        QTest::newRow("Republier") << u"Republier la page"_s << u"/s/page.sh"_s << true;
        QTest::newRow("DEPLOY capitals") << u"DEPLOY"_s << u"/s/x.sh"_s << true;
        QTest::newRow("publish in file") << u"Blog"_s << u"/s/publish.sh"_s << true;
        QTest::newRow("Publication") << u"Publication du blog"_s << u"/s/blog.sh"_s << false;
        QTest::newRow("folder does not count") << u"Blog"_s << u"/deploy/blog.sh"_s << false;
    }

    void looksRisky()
    {
        QFETCH(QString, title);
        QFETCH(QString, path);
        QFETCH(bool, risky);
        ScriptCommand command;
        command.title = title;
        command.path = path;
        QCOMPARE(command.looksRisky(), risky);
    }
};

TAVIO_TEST(ScriptCommandTest)
#include "ScriptCommandTest.moc"
