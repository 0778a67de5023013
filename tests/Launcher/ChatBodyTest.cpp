/*
 * Checks what the launcher's ask body shows while its chat is empty, asking, answered, spoken,
 * failed or too long to fit. Each test builds a ChatRig, calls make(), then hands the model's chat
 * and the rig's voice to an AskBody; later changes to the chat must reach the widgets without the
 * test telling the body. Widgets are found by object name and read through texts(), controls() and
 * shows(). make() has to come first because it creates the voice, and the rig is declared before
 * the body so that the body is destroyed while chat and voice still exist.
 */
#include "BodyGrabs.h"
#include "ChatRig.h"

#include "Hub/HubPaths.h"
#include "Tavio/Launcher/LauncherChatBody.h"
#include "Tavio/Launcher/LauncherChatParts.h"
#include "Tavio/Support/Pill.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The leading slash makes this the path of a request as the scripted hub server matches it.
const QString figuresPath = u"/"_s + HubPaths::api(HubPaths::work(u"figures"_s));

// Hidden labels count too, so an empty list means that no label of that name exists, not merely
// that none shows.
QStringList texts(const QWidget& parent, const QString& name)
{
    QStringList out;
    for (const QLabel* label : parent.findChildren<QLabel*>(name))
        out.append(label->text());
    return out;
}

// The controls row's buttons that show, in order.
QStringList controls(const AskBody& body)
{
    // Most tests never show the body, so isVisible() would be false for everything in it.
    // isVisibleTo() asks instead whether the widget would show if the body did.
    const auto* row = body.findChild<QWidget*>(u"askControls"_s);
    if (!row->isVisibleTo(&body))
        return {};
    QStringList out;
    for (const Pill* pill : row->findChildren<Pill*>())
        if (pill->isVisibleTo(&body))
            out.append(pill->text());
    return out;
}

// The widget must exist even while hidden: this tells hidden from shown, not absent from present.
bool shows(const AskBody& body, const QString& name)
{
    return body.findChild<QWidget*>(name)->isVisibleTo(&body);
}

} // namespace

class ChatBodyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyConversation()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.reset(LauncherMode::ask);
        AskBody body(model.chat(), *rig.voice);
        // The picture is taken before any click, so the colours compared below are those of the
        // starting choice.
        const QImage image = grabBody(body, u"launcher-chat-empty"_s);
        QVERIFY(shows(body, u"askHint"_s));
        QCOMPARE(body.findChild<QLabel*>(u"askHint"_s)->text(),
            u"Pose une question, puis ↵. Ou maintiens Alt+Maj+Espace et parle. Tab revient à la "
            "recherche."_s);
        QVERIFY(!shows(body, u"transcript"_s));
        QVERIFY(!shows(body, u"askError"_s));
        QVERIFY(!shows(body, u"captureChip"_s));
        QCOMPARE(controls(body), QStringList());

        // The model switch: "Sur cet ordinateur" chosen, on its own segment colour.
        auto* local = body.findChild<ProviderSegment*>(u"providerLocal"_s);
        auto* claude = body.findChild<ProviderSegment*>(u"providerClaude"_s);
        QCOMPARE(local->text(), u"Sur cet ordinateur"_s);
        QCOMPARE(claude->text(), u"Claude"_s);
        QVERIFY(local->isChecked() && !claude->isChecked());
        QCOMPARE(local->font().weight(), QFont::DemiBold);
        QCOMPARE(claude->font().weight(), QFont::Normal);
        // Two pixels under the top edge, halfway across, to read the segment's fill rather than
        // its text. mapTo() turns the point into the body's coordinates, which are the image's own
        // at a device pixel ratio of 1.
        const QPoint inLocal = local->mapTo(&body, QPoint(local->width() / 2, 2));
        QCOMPARE(image.pixelColor(inLocal), QColor(74, 58, 40));
        const QPoint inClaude = claude->mapTo(&body, QPoint(claude->width() / 2, 2));
        QCOMPARE(image.pixelColor(inClaude), QColor(42, 36, 32));

        QTest::mouseClick(claude, Qt::LeftButton);
        // The click has to go both ways: into the chat's provider, and back to the two segments,
        // which exclude each other.
        QVERIFY(model.chat().provider() == Provider::claude);
        QVERIFY(claude->isChecked() && !local->isChecked());
        QCOMPARE(claude->font().weight(), QFont::DemiBold);
        // Clicking the chosen segment keeps it.
        QTest::mouseClick(claude, Qt::LeftButton);
        QVERIFY(claude->isChecked());
    }

    // The thinking line names the provider chosen now, whoever started the answer.
    void askingShowsTheThinkingLine()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        AskBody body(model.chat(), *rig.voice);
        // The body already exists here, so the question and the thinking line appear through the
        // chat's change alone.
        rig.holdQuestion();
        // Grabbing also lays the widgets out; the positions compared further down mean nothing
        // before that.
        grabBody(body, u"launcher-chat-asking-claude"_s);
        QCOMPARE(texts(body, u"turnText"_s), QStringList { u"Aide-moi"_s });
        QCOMPARE(texts(body, u"thinkingLine"_s), QStringList { u"Claude réfléchit…"_s });
        QCOMPARE(controls(body), QStringList({ u"Stop"_s, u"Nouvelle conversation"_s }));
        QVERIFY(!shows(body, u"askHint"_s));
        QCOMPARE(
            body.findChild<Pill*>(u"stopButton"_s)->fill(), std::optional(QColor(255, 179, 71)));
        // The question sits on the right.
        const auto* user = body.findChild<QWidget*>(u"userSurface"_s);
        const auto* turns = body.findChild<QWidget*>(u"turns"_s);
        // The bubble's right edge, in the coordinates of the turns, falls on their full width: in
        // a list 600 wide, a bubble 200 wide would start at 400.
        QCOMPARE(user->mapTo(turns, QPoint(user->width(), 0)).x(), turns->width());

        // Only the wording follows the switch. The question already sent to the remote model goes
        // on, as asking() shows.
        model.chat().setProvider(Provider::local);
        QCOMPARE(texts(body, u"thinkingLine"_s), QStringList { u"Je réfléchis…"_s });
        QVERIFY(model.chat().asking());
        grabBody(body, u"launcher-chat-asking-local"_s);

        // Stop breaks the answer off: the question that got nothing goes, and the hint is back.
        body.findChild<Pill*>(u"stopButton"_s)->click();
        // The stop may need the event loop to finish, so it is awaited before the turns are read.
        QTRY_VERIFY(!model.chat().asking());
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(shows(body, u"askHint"_s));
        QVERIFY(!shows(body, u"transcript"_s));
        QCOMPARE(controls(body), QStringList());
    }

    void answerWithRepeatedTraceLines()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        AskBody body(model.chat(), *rig.voice);
        model.chat().setProvider(Provider::claude);
        model.reset(LauncherMode::ask);
        // The note action gets a folder inside the temporary home, which keeps the test's notes
        // out of the user's own.
        rig.launcher.rig.defaults.set(u"notes.folder"_s, rig.env().path(u"notes"_s));
        const QString note = u"{\"titre\": \"Idée\", \"contenu\": \"x\"}"_s;
        // Replies are used in the order they are queued: the first request gets the two tool
        // calls, the request that follows them gets the text. Both must be queued before the
        // question is asked.
        rig.claudeCalls({ { u"note"_s, note }, { u"note"_s, note } });
        rig.claudeSays({ u"C'est "_s, u"fait."_s });
        rig.ask(u"Note deux fois l'idée"_s);
        QVERIFY(rig.waitAnswered());
        const QStringList traces = model.chat().turns().last().actions;
        QCOMPARE(traces.size(), 2);
        // Two identical calls leave two identical lines, and the body must show both: a view that
        // told lines apart by their text would lose one.
        QCOMPARE(traces.at(0), traces.at(1));
        QCOMPARE(texts(body, u"traceLine"_s), traces);
        QCOMPARE(texts(body, u"turnText"_s),
            QStringList({ u"Note deux fois l'idée"_s, u"C'est fait."_s }));
        // The line is gone, not just hidden, since texts() would still find a hidden label.
        QVERIFY(texts(body, u"thinkingLine"_s).isEmpty());
        QCOMPARE(controls(body),
            QStringList({ u"Copier"_s, u"Enregistrer en .md"_s, u"Nouvelle conversation"_s }));
        const QImage image = grabBody(body, u"launcher-chat-answer"_s);
        const auto* answer = body.findChildren<QLabel*>(u"turnText"_s).last();
        QCOMPARE(answer->font().pixelSize(), 14);
        QCOMPARE(answer->palette().color(QPalette::WindowText), QColor(244, 239, 230));

        body.findChild<Pill*>(u"copyButton"_s)->click();
        // The two streamed pieces, "C'est " and "fait.", are copied as one text, without the
        // question or the trace lines.
        QCOMPARE(rig.launcher.pasteboard.text(), std::optional(u"C'est fait."_s));

        // While the answer is spoken, Stop stands in for Copier and Enregistrer.
        rig.voice->say(u"C'est fait."_s);
        QVERIFY(rig.voice->speaking());
        QCOMPARE(controls(body), QStringList({ u"Stop"_s, u"Nouvelle conversation"_s }));
        // No answer is running now, so the same button silences the voice and leaves the
        // conversation in place; Copier and Enregistrer come back.
        body.findChild<Pill*>(u"stopButton"_s)->click();
        QVERIFY(!rig.voice->speaking());
        QCOMPARE(controls(body),
            QStringList({ u"Copier"_s, u"Enregistrer en .md"_s, u"Nouvelle conversation"_s }));

        bool focused = false;
        // Connected just before the click, so that an earlier request for the focus cannot make
        // the check pass.
        connect(&body, &AskBody::queryFocusWanted, this, [&] { focused = true; });
        body.findChild<Pill*>(u"newConversationButton"_s)->click();
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(focused);
        QVERIFY(shows(body, u"askHint"_s));
        QVERIFY(!shows(body, u"transcript"_s));
    }

    void answerButtonsOpenTheirApp()
    {
        ChatRig rig;
        rig.connectHub();
        // The hub has no figures to give; the action must still offer its button.
        rig.hub.always("GET", figuresPath, HttpServer::Reply::fixed(404));
        LauncherModel& model = rig.make();
        AskBody body(model.chat(), *rig.voice);
        // The question is kept open so that the action runs while the chat is asking, and its
        // button lands in that conversation. The rig's destructor stops the question at the end.
        rig.holdQuestion();
        rig.perform(u"factures_en_retard"_s);
        const QList<Pill*> buttons = body.findChildren<Pill*>(u"answerButton"_s);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), u"Ouvrir Garno"_s);
        grabBody(body, u"launcher-chat-buttons"_s);

        // Garno is not installed: the chat says so under the transcript.
        body.findChild<Pill*>(u"answerButton"_s)->click();
        QVERIFY(model.chat().askError());
        QVERIFY(shows(body, u"askError"_s));
        QVERIFY(shows(body, u"transcript"_s));
        const auto* error = body.findChild<QLabel*>(u"askError"_s);
        QCOMPARE(error->text(), *model.chat().askError());
        QVERIFY(error->text().endsWith(u"n'est pas installé sur cet ordinateur."_s));
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(255, 107, 94));
        // The flags are a set of bits, so this only asks that selecting with the mouse is among
        // them.
        QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);
        grabBody(body, u"launcher-chat-error"_s);
    }

    void captureAndAnErrorAlone()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.reset(LauncherMode::ask);
        AskBody body(model.chat(), *rig.voice);
        QImage picture(80, 40, QImage::Format_RGB32);
        // One flat colour, saved without loss as PNG, stays the same however the thumbnail is
        // scaled or cropped, so a single pixel can be compared later.
        picture.fill(QColor(0, 160, 255));
        const QString png = rig.env().path(u"capture.png"_s);
        QVERIFY(picture.save(png));
        model.chat().setAttachment(QUrl::fromLocalFile(png));
        // This pointer is kept for the whole test: the second attachment must update the same
        // chip, not replace it.
        auto* chip = body.findChild<CaptureChip*>(u"captureChip"_s);
        QVERIFY(shows(body, u"captureChip"_s));
        QVERIFY(chip->hasThumbnail());
        QCOMPARE(body.findChild<QWidget*>(u"removeCapture"_s)->accessibleName(),
            u"Retirer la capture"_s);

        // The local model takes no picture: the error shows alone, without the hint.
        rig.ask(u"Que vois-tu ?"_s);
        QVERIFY(model.chat().askError());
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(shows(body, u"askError"_s));
        QVERIFY(!shows(body, u"askHint"_s));
        QVERIFY(!shows(body, u"transcript"_s));
        QCOMPARE(controls(body), QStringList());
        const QImage image = grabBody(body, u"launcher-chat-capture"_s);
        const auto* thumbnail = body.findChild<QLabel*>(u"captureThumbnail"_s);
        QCOMPARE(thumbnail->size(), QSize(34, 22));
        // (17, 11) is the centre of the 34 by 22 thumbnail, away from edges that scaling or
        // rounding could blend.
        QCOMPARE(image.pixelColor(thumbnail->mapTo(&body, QPoint(17, 11))), QColor(0, 160, 255));

        // A file that is no image: the chip without its thumbnail.
        const QString text = rig.env().path(u"capture.txt"_s);
        QVERIFY(rig.env().writeFile(text, "pas une image"));
        model.chat().setAttachment(QUrl::fromLocalFile(text));
        QVERIFY(shows(body, u"captureChip"_s));
        QVERIFY(!chip->hasThumbnail());

        QTest::mouseClick(body.findChild<QWidget*>(u"removeCapture"_s), Qt::LeftButton);
        // Removing the capture has to clear the chat's attachment as well as hide the chip, or the
        // next question would still carry it.
        QCOMPARE(model.chat().attachment(), std::nullopt);
        QVERIFY(!shows(body, u"captureChip"_s));
    }

    void aLocalAnswerNamesItsSource()
    {
        ChatRig rig;
        // Must be set before make(), which reads it once when it fills the services.
        rig.withCalendar = true;
        rig.calendar.setAccess(CalendarSource::Access::fullAccess);
        LauncherModel& model = rig.make();
        model.reset(LauncherMode::ask);
        AskBody body(model.chat(), *rig.voice);
        // No Ollama reply is scripted in this test; the answer has to come from the calendar.
        rig.ask(u"Des réunions demain ?"_s);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(texts(body, u"sourceLine"_s), QStringList { u"Source : Agenda"_s });
        QCOMPARE(body.findChild<QLabel*>(u"sourceLine"_s)->font().pixelSize(), 11);
        QCOMPARE(texts(body, u"turnText"_s).last(), model.chat().turns().last().text);
        grabBody(body, u"launcher-chat-source"_s);
    }

    void longConversationScrollsToTheEnd()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.reset(LauncherMode::ask);
        AskBody body(model.chat(), *rig.voice);
        body.resize(680, 600);
        // Shown for real and at a fixed size, so that the layout and the scroll bar's range are
        // worked out by the event loop as in use.
        body.show();
        for (int i = 0; i < 8; ++i) {
            model.chat().quickAnswer(u"Liens %1"_s.arg(i), u"liste_liens"_s);
            // Each question is awaited before the next, so the turns come in pairs: 8 questions
            // and 8 answers make the 16 below.
            QVERIFY(rig.waitAnswered());
        }
        QCOMPARE(model.chat().turns().size(), 16);
        auto* transcript = body.findChild<QScrollArea*>(u"transcript"_s);
        QCOMPARE(transcript->height(), AskBody::transcriptHeight);
        QScrollBar* bar = transcript->verticalScrollBar();
        // Without a range, value and maximum would both be 0 and the comparison that follows would
        // pass without any scrolling.
        QVERIFY(bar->maximum() > 0);
        // The range grows once the new bubbles are laid out, so the end is reached a little later
        // than the answer.
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Scrolled, not squeezed: every bubble keeps its height.
        for (const QWidget* bubble : body.findChildren<QWidget*>(u"userSurface"_s))
            QVERIFY2(bubble->height() >= bubble->minimumSizeHint().height(),
                qPrintable(
                    u"%1 < %2"_s.arg(bubble->height()).arg(bubble->minimumSizeHint().height())));
        // fit is false: adjusting the body to its content would change the size under test.
        grabBody(body, u"launcher-chat-long"_s, 680, false);

        // A new change jumps back to the end.
        bar->setValue(0);
        model.chat().quickAnswer(u"Encore"_s, u"liste_liens"_s);
        QVERIFY(rig.waitAnswered());
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Again rules out the case where 0 equals 0.
        QVERIFY(bar->maximum() > 0);
    }
};

TAVIO_TEST(ChatBodyTest)
#include "ChatBodyTest.moc"
