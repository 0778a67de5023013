/*
 * Assembles a launcher controller for tests, with audio, recognition, speech engine and system
 * voice replaced by fakes. make() comes first: it builds the assistant, the voice and the usage
 * recorder, gathers them into the launcher's services, then hands those to the controller. Until
 * it has run, the controller and voice pointers are empty, so model(), panel() and field() can't
 * be used. Results are read back from the panel, the assistant's notices, the fake system voice
 * and the usage journal.
 */
#pragma once

#include "LauncherRig.h"
#include "Platform/CommandCaptureTool.h"
#include "Platform/XcbDisplay.h"
#include "Tavio/Launcher/LauncherController.h"
#include "Tavio/Launcher/LauncherPanel.h"
#include "Tavio/Launcher/LauncherView.h"
#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeRecognizer.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

// The launcher's view as far as the controller cares: a query field bound to the model.
inline QWidget* queryView(LauncherModel& model, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("queryView"));
    auto* field = new QLineEdit(model.query(), view);
    field->setObjectName(QStringLiteral("query"));
    (new QVBoxLayout(view))->addWidget(field);
    QObject::connect(field, &QLineEdit::textEdited, &model, &LauncherModel::setQuery);
    // The field is also the connection's context, so this lambda is no longer called once the
    // field is destroyed.
    QObject::connect(&model, &LauncherModel::queryChanged, field, [field, &model] {
        // What the user types comes back from the model as the same text. Setting it again would
        // send the cursor to the end of the field, so equal text is left alone.
        if (field->text() != model.query())
            field->setText(model.query());
    });
    field->setFocus();
    return view;
}

// A launcher controller over a real assistant and voice in a temporary home, the desktop's
// screenshot programs found on PATH.
struct ControllerRig {
    LauncherRig launcher;
    XcbDisplay display;
    CommandCaptureTool captureTool;
    FakeAudioCapture capture;
    FakeRecognizer recognizer;
    FakeSystemVoice system;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    // Members are destroyed in reverse order: the controller goes first, then the voice it may be
    // showing, and after them the fakes and the launcher rig both were built on.
    std::unique_ptr<Voice> voice;
    std::unique_ptr<LauncherController> controller;
    // How many times the controller has asked for a view, whichever kind make() was told to give.
    int views = 0;

    // realView: the launcher's own view, else the bare query field.
    LauncherController& make(bool realView = false)
    {
        AssistantRig& rig = launcher.rig;
        rig.make();
        voice = std::make_unique<Voice>(VoiceServices {
            capture, recognizer, system, out, engine, rig.defaults, rig.clock, std::nullopt });
        voice->setAssistant(rig.assistant.get());
        launcher.usage
            = std::make_unique<UsageRecorder>(rig.workspace, rig.defaults, rig.clock, rig.hub);
        launcher.usage->setEnabled(true);
        launcher.voice = voice.get();
        // Gathered after the recorder and the voice are in place, because services() could not
        // hand over what does not exist yet.
        LauncherServices services = launcher.services();
        // The view factory keeps a pointer to this rig, so the rig must not be moved or copied
        // while the controller lives.
        controller = std::make_unique<LauncherController>(services, display, captureTool,
            [this, realView](LauncherModel& model, QWidget* parent) -> QWidget* {
                ++views;
                if (realView)
                    return new LauncherView(model, *voice, parent);
                return queryView(model, parent);
            });
        return *controller;
    }

    LauncherModel& model() { return controller->model(); }
    LauncherPanel& panel() { return controller->panel(); }
    Assistant& assistant() { return *launcher.rig.assistant; }
    // Looked up by object name at each call, and null while the panel holds no such field.
    QLineEdit* field() { return panel().findChild<QLineEdit*>(QStringLiteral("query")); }
    QString glanceTitle() const
    {
        const auto& glance = launcher.rig.assistant->notices().glance();
        return glance ? glance->title : QString();
    }
    // The title of the last message the assistant filed, shown or held back.
    QString told() const
    {
        const QList<TavioNotification>& items = launcher.rig.assistant->notices().inbox().items;
        return items.isEmpty() ? QString() : items.constLast().title;
    }
    QStringList spoken() const { return system.saidTexts(); }
    // Summed over the journal's days, so a test that crosses midnight still gets one total.
    qint64 noResults() const
    {
        qint64 count = 0;
        for (const UsageJournal::Day& day : launcher.usage->journal().days)
            count += day.noResult;
        return count;
    }
};
