/*
 * Checks the launcher's form bodies: arguments for a script or a link, confirmation of a script, a
 * new link and a new reminder. A test gets its model from made(), brings it to a form through the
 * model's own calls, and compares the body's texts, geometry and pixels with fixed values. The
 * bodies are built over model.forms() and must keep following it, so changes are made on both
 * sides after construction. Scripts have to be given to made(), since their files are written
 * before the model exists.
 */
#include "BodyFixtures.h"
#include "BodyGrabs.h"
#include "LauncherRig.h"

#include "Tavio/Launcher/LauncherBodyParts.h"
#include "Tavio/Launcher/LauncherFormBodies.h"
#include "Tavio/Support/ElidedLabel.h"
#include "support/TestMain.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class FormBodiesTest : public QObject {
    Q_OBJECT

    QString folder(LauncherRig& rig) { return rig.rig.env.path(u"scripts"_s); }

    // A model over the given script files, in search mode.
    LauncherModel& made(LauncherRig& rig, const QMap<QString, QByteArray>& scripts = {})
    {
        // The files and the folder setting come before rig.make(), so the model finds the scripts
        // as soon as it is built.
        TempEnv& env = rig.rig.env;
        for (auto it = scripts.cbegin(); it != scripts.cend(); ++it)
            env.writeFile(folder(rig) + u'/' + it.key(), it.value());
        rig.rig.defaults.set(u"scripts.folders"_s, QStringList { folder(rig) });
        // Desktop entries are looked up under XDG_DATA_DIRS. Pointing it inside the temporary home
        // keeps the applications installed on the machine out of the results.
        env.setVariable("XDG_DATA_DIRS", env.path(u"none"_s).toUtf8());
        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::search);
        return model;
    }
    // Gives a reference to the model's own entry, not a copy, so use it before the scripts can
    // change. An unknown title stops the whole test program, because qFatal does not return; that
    // is also why nothing is returned after the loop.
    const ScriptCommand& script(LauncherModel& model, const QString& title)
    {
        for (const ScriptCommand& found : model.search().scripts())
            if (found.title == title)
                return found;
        qFatal("no script %s", qPrintable(title));
    }
    // Every body starts with the launcher's line, full width.
    void checkDivider(QWidget& body, const QImage& image)
    {
        // Row 0 has the line's colour and row 1 already the background's, so the divider is
        // exactly one pixel thick. The middle column stays clear of whatever happens at the edges.
        QCOMPARE(image.pixelColor(image.width() / 2, 0), QColor(51, 45, 40));
        QCOMPARE(image.pixelColor(image.width() / 2, 1), QColor(30, 26, 23));
        QCOMPARE(body.findChild<QWidget*>(u"divider"_s)->width(), body.width());
    }

private Q_SLOTS:
    void argumentLines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        // Without a description the title sits right above the lines; one value needs no hint.
        QTest::newRow("one argument") << u"Chercher"_s << QStringList { u"Chercher"_s, u"· mot"_s };
        // The optional argument carries its mark and its choices on its own line, and the
        // separator hint appears because there are two values to tell apart.
        QTest::newRow("two, optional with choices")
            << u"Saluer"_s
            << QStringList { u"Saluer"_s, u"Dit bonjour"_s, u"· nom"_s,
                   u"· ton (facultatif) : A, B"_s, u"Sépare les valeurs par «  |  »"_s };
    }
    void argumentLines()
    {
        QFETCH(QString, title);
        LauncherRig rig;
        LauncherModel& model = made(rig,
            { { u"one.sh"_s, BodyFixtures::oneArgument },
                { u"two.sh"_s, BodyFixtures::twoArguments } });
        // Built before anything is pending, so the texts checked later can come only from the body
        // following the model. Being declared after the rig, the body is also destroyed before the
        // model it refers to.
        ArgumentBody body(model.forms());
        QCOMPARE(shownTexts(body), QStringList());
        // Both scripts take arguments, so running the item starts nothing yet: it switches the
        // model to the mode that asks for them.
        model.forms().scriptItem(script(model, title)).run();
        QVERIFY(model.mode() == LauncherModel::Mode::argument);
        // QTEST reads the expected value from the named column itself, hence no QFETCH for the
        // texts.
        QTEST(shownTexts(body), "texts");
        const QImage image = grabBody(
            body, u"launcher-form-argument-"_s + QString::fromUtf8(QTest::currentDataTag()));
        checkDivider(body, image);
        const QLabel* shownTitle = body.findChild<QLabel*>(u"formTitle"_s);
        QCOMPARE(shownTitle->font().pixelSize(), 14);
        QCOMPARE(shownTitle->font().weight(), QFont::Medium);
        // Padded 18 below the divider.
        QCOMPARE(shownTitle->mapTo(&body, QPoint()), QPoint(18, 19));
        // With no line at all this loop would pass, so it relies on the text comparison above to
        // prove that the lines exist.
        for (const QLabel* line : body.findChildren<QLabel*>(u"formArgument"_s))
            QCOMPARE(line->palette().color(QPalette::WindowText), QColor(201, 191, 178));

        // Back in the search, the pending script goes and so do its lines.
        model.forms().backToSearch();
        QCOMPARE(shownTexts(body), QStringList());
    }

    void linkForm_data()
    {
        QTest::addColumn<QString>("url");
        // Whether the separator hint is expected: false for one placeholder, true for two.
        QTest::addColumn<bool>("hint");
        QTest::newRow("one placeholder") << u"https://www.qwant.com/?q={argument}"_s << false;
        QTest::newRow("two placeholders")
            << u"https://maps.vun.fr/?de={argument name=\"départ\"}&a={argument name=\"arrivée\"}"_s
            << true;
        // The address is 20 + 200 + 17 = 237 characters long, with a recognisable start and end,
        // so that an ellipsis in the middle can be told from one at either end.
        QTest::newRow("a long address")
            << u"https://docs.vun.fr/"_s + QString(200, u'x') + u"/fin?q={argument}"_s << false;
    }
    void linkForm()
    {
        QFETCH(QString, url);
        QFETCH(bool, hint);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        ArgumentBody body(model.forms());
        // A link with a placeholder goes through the same argument mode as a script, so one body
        // serves both.
        model.search().linkItem({ u"Recherche"_s, url, std::nullopt }).run();
        QVERIFY(model.mode() == LauncherModel::Mode::argument);
        QCOMPARE(body.findChild<QLabel*>(u"formTitle"_s)->text(), u"Recherche"_s);
        // findChild also finds hidden widgets, so without a hint the label must not exist at all.
        QCOMPARE(body.findChild<QLabel*>(u"formHint"_s) != nullptr, hint);
        const QImage image
            = grabBody(body, u"launcher-form-link-"_s + QString::fromUtf8(QTest::currentDataTag()));
        checkDivider(body, image);
        // The address stays on one line, its two ends kept.
        auto* shown = body.findChild<ElidedLabel*>(u"formURL"_s);
        // text() keeps the whole address even when shownText() is a shortened form of it.
        QCOMPARE(shown->text(), url);
        QCOMPARE(shown->height(), shown->fontMetrics().height());
        // The 36 leaves 18 on each side, the same padding as the title has in argumentLines().
        QVERIFY(shown->width() <= body.width() - 36);
        if (shown->fontMetrics().horizontalAdvance(url) > shown->width()) {
            QVERIFY(shown->shownText().contains(u'…'));
            QVERIFY(shown->shownText().startsWith(u"https://docs"_s));
            QVERIFY(shown->shownText().endsWith(u"argument}"_s));
        } else {
            QCOMPARE(shown->shownText(), url);
        }
    }

    void withNothingPendingOnlyTheDivider()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        ArgumentBody argument(model.forms());
        ConfirmBody confirm(model.forms());
        // The casts give both bodies one type, without which the braced list could not be deduced.
        // The object name then keeps their two images apart.
        for (QWidget* body :
            { static_cast<QWidget*>(&argument), static_cast<QWidget*>(&confirm) }) {
            const QImage image = grabBody(*body, body->objectName() + u"-empty"_s);
            checkDivider(*body, image);
            QCOMPARE(shownTexts(*body), QStringList());
            // Hidden buttons would be found too, so an empty confirmation must hold none, rather
            // than a disabled or invisible pair.
            QVERIFY(body->findChildren<QPushButton*>().isEmpty());
        }
    }

    void confirmation_data()
    {
        // The object name of the button to click; an empty one means the Return key, which must
        // have the same outcome as Lancer.
        QTest::addColumn<QString>("press");
        QTest::newRow("Lancer") << u"launchButton"_s;
        QTest::newRow("Return") << QString();
        QTest::newRow("Annuler") << u"cancelButton"_s;
    }
    void confirmation()
    {
        QFETCH(QString, press);
        LauncherRig rig;
        LauncherModel& model = made(rig, { { u"deploy.sh"_s, BodyFixtures::deploy } });
        const ScriptCommand& deploy = script(model, u"Déployer le site"_s);
        // With asking turned on for this script, running its item leads to the confirmation mode
        // instead of starting it.
        ScriptRunner::setAsks(deploy, true, rig.rig.defaults);
        ConfirmBody body(model.forms());
        model.forms().scriptItem(deploy).run();
        QVERIFY(model.mode() == LauncherModel::Mode::confirmScript);
        QCOMPARE(shownTexts(body),
            QStringList({ u"Ça déploie en production : lancer ?"_s, u"Déployer le site"_s }));
        // Found once the confirmation is pending, because the body has no buttons before that.
        auto* launch = body.findChild<QPushButton*>(u"launchButton"_s);
        QVERIFY(launch->isDefault());
        const QImage image = grabBody(body, u"launcher-form-confirm"_s);
        checkDivider(body, image);
        // The buttons sit at the right end, Lancer last.
        QVERIFY(launch->geometry().right() > body.width() - 30);
        QVERIFY(body.findChild<QPushButton*>(u"cancelButton"_s)->x() < launch->x());

        // The key is sent to the body and not to a button, so the body has to turn Return into a
        // launch by itself.
        if (press.isEmpty())
            QTest::keyClick(&body, Qt::Key_Return);
        else
            body.findChild<QPushButton*>(press)->click();
        // The file whose presence is taken as proof that the script ran.
        const QString out = folder(rig) + u"/ran.out"_s;
        if (press == u"cancelButton") {
            QVERIFY(model.mode() == LauncherModel::Mode::search);
            QCOMPARE(shownTexts(body), QStringList());
            // Something that must not happen can't be waited for, so a wrongly started script gets
            // 100 ms to leave its file before the check.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(out));
            // Cancelling goes back to the search with the panel still open, whereas launching
            // closes it.
            QCOMPARE(rig.closed, 0);
        } else {
            // The panel is closed by the time the press returns, while the script runs on its own,
            // so its file has to be awaited.
            QCOMPARE(rig.closed, 1);
            QTRY_VERIFY(QFile::exists(out));
        }
    }

    void addressFieldIsBoundBothWays()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // The clipboard is filled before startNewLink(), which proposes the address found there;
        // the field then starts with it.
        rig.pasteboard.preset(u"https://wiki.vun.fr/page"_s);
        model.forms().startNewLink();
        NewLinkBody body(model.forms());
        QLineEdit* field = body.field();
        QCOMPARE(field->objectName(), u"newURLField"_s);
        QCOMPARE(field->text(), u"https://wiki.vun.fr/page"_s);
        QCOMPARE(field->placeholderText(),
            u"https://… — {argument} pour un texte à saisir, {clipboard} pour le presse-papiers"_s);
        QCOMPARE(shownTexts(body), QStringList { u"Adresse"_s });

        // Emptied first, as typing would otherwise add to the proposed address.
        field->clear();
        QTest::keyClicks(field, u"https://a.fr/?q={argument}"_s);
        QCOMPARE(model.forms().newURL(), u"https://a.fr/?q={argument}"_s);
        // Now the other direction: a change in the model must reach the field without any typing.
        model.forms().setNewURL(u"https://b.fr/"_s);
        QCOMPARE(field->text(), u"https://b.fr/"_s);

        // An empty address lets the placeholder show in the grabbed image.
        model.forms().setNewURL(QString());
        const QImage image = grabBody(body, u"launcher-form-new-link"_s);
        checkDivider(body, image);
        // The field surface behind the prompt, inside its rounded corners.
        const QPoint inside = field->mapTo(&body, QPoint(4, field->height() / 2));
        QCOMPARE(image.pixelColor(inside), QColor(42, 36, 32));
        QCOMPARE(field->font().pixelSize(), 15);
    }

    void reminderPickerFollowsTheModel()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.forms().startNewReminder();
        // Monday 2 June 2025 at 10:00 UTC: the next hour is 11:00.
        const QDateTime now = rig.rig.clock.now();
        // 10:00 plus 3600 seconds gives the 11:00 proposed.
        QCOMPARE(model.forms().newReminderDue(), now.addSecs(3600));
        NewReminderBody body(model.forms());
        QDateTimeEdit* picker = body.picker();
        // Milliseconds since the epoch compare the moment itself, whatever zone the picker shows
        // it in.
        QCOMPARE(picker->dateTime().toMSecsSinceEpoch(), now.addSecs(3600).toMSecsSinceEpoch());
        auto* preview = body.findChild<QLabel*>(u"reminderPreview"_s);
        QCOMPARE(preview->text(), u"→ aujourd'hui 11:00"_s);
        QCOMPARE(shownTexts(body),
            QStringList({ u"Quand"_s, u"→ aujourd'hui 11:00"_s,
                u"Ou écris le moment avec le texte : « Ombrine demain 8h30 »."_s }));

        // The picker moves the model, and the preview follows.
        picker->setDateTime(now.addDays(1));
        // One day on is Tuesday at 10:00: the preview's word changes to "demain" and the hour goes
        // from the proposed 11:00 back to that of the clock.
        QCOMPARE(
            model.forms().newReminderDue().toMSecsSinceEpoch(), now.addDays(1).toMSecsSinceEpoch());
        QCOMPARE(preview->text(), u"→ demain 10:00"_s);

        // Nothing before the moment the form was shown.
        picker->setDateTime(now.addSecs(-3600));
        // 09:00 is asked for and 10:00 is what stays. The picker moves to its lower limit; it does
        // not ignore the change and keep tomorrow's date.
        QCOMPARE(picker->dateTime().toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
        QVERIFY(model.forms().newReminderDue() >= now);

        // A time typed in the reminder's text moves both.
        model.setQuery(u"Appeler Léa demain 8h30"_s);
        // "demain 8h30" counts from the rig's clock, so it means 3 June at 08:30 UTC, and it
        // replaces the time chosen with the picker.
        const QDateTime typed = model.forms().newReminderDue();
        QCOMPARE(typed.toUTC().time(), QTime(8, 30));
        QCOMPARE(picker->dateTime().toMSecsSinceEpoch(), typed.toMSecsSinceEpoch());
        QCOMPARE(preview->text(), u"→ demain 08:30"_s);

        const QImage image = grabBody(body, u"launcher-form-new-reminder"_s);
        checkDivider(body, image);
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
TAVIO_TEST(FormBodiesTest)
#include "FormBodiesTest.moc"
