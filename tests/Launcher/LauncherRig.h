#pragma once

#include "../Assistant/AssistantRig.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/BrowserBookmarks.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Launcher/LauncherModel.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "support/FakeCalendarSource.h"
#include "support/FakeFileSearch.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenGrabber.h"
#include "support/FakeWindows.h"
#include "support/MemorySecretStore.h"

#include <QDir>
#include <QFile>

#include <memory>

// The doubles under the launcher's login codes.
struct LauncherCodes {
    MemorySecretStore secrets;
    FakeOwnerAuth auth;
    FakeScreenGrabber grabber;
    FakePasteboard pasteboard;
};

// A launcher model over a real assistant in a temporary home, with a private runtime folder.
// The clipboard's history, the bookmarks and the scripts stand on doubles of their own, and
// the login codes on theirs; they keep the system's time, the model and the day the rig's.
struct LauncherRig {
    AssistantRig rig;
    FakePasteboard pasteboard;
    FakeFileSearch files;
    FakeWindows windows;
    SystemClock systemClock;
    FakePasteboard sourcesPasteboard;
    FakeWorkspace sourcesWorkspace;
    LauncherCodes codeBackends;
    FakeCalendarSource calendar;
    std::unique_ptr<ClipboardHistory> clipboard;
    std::unique_ptr<BrowserBookmarks> bookmarks;
    std::unique_ptr<ScriptRunner> scripts;
    std::unique_ptr<MacCodes> codes;
    std::unique_ptr<DayModel> dayModel;
    std::unique_ptr<UsageRecorder> usage;
    std::unique_ptr<Pins> pins;
    std::unique_ptr<LauncherModel> model;
    Voice* voice = nullptr; // given to the model when set before make()
    int closed = 0;

    LauncherRig()
    {
        const QString runtime = rig.env.path(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        rig.env.setVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        clipboard = std::make_unique<ClipboardHistory>(
            sourcesPasteboard, sourcesWorkspace, rig.defaults, systemClock);
        bookmarks = std::make_unique<BrowserBookmarks>(sourcesWorkspace);
        scripts = std::make_unique<ScriptRunner>(sourcesPasteboard, systemClock);
        codes = std::make_unique<MacCodes>(codeBackends.auth, codeBackends.secrets,
            codeBackends.pasteboard, codeBackends.grabber, rig.defaults, systemClock);
        dayModel = std::make_unique<DayModel>(rig.hub, calendar, rig.defaults, rig.clock);
    }

    // The model's services over the rig's doubles, on the assistant once made, and the pins
    // made with them; the day is the rig's unless another is given.
    LauncherServices services(DayModel* otherDay = nullptr)
    {
        pins = std::make_unique<Pins>(PinnedLinks::standard());
        LauncherServices given { *rig.assistant, rig.workspace, pasteboard, files, rig.defaults,
            rig.clock, rig.hub, *clipboard, *bookmarks, *scripts, *codes,
            otherDay ? *otherDay : *dayModel, *pins };
        given.windows = &windows;
        given.usage = usage.get();
        given.voice = voice;
        return given;
    }

    LauncherModel& make()
    {
        rig.make();
        usage = std::make_unique<UsageRecorder>(rig.workspace, rig.defaults, rig.clock, rig.hub);
        model = std::make_unique<LauncherModel>(services());
        model->close = [this] { ++closed; };
        return *model;
    }

    // The model over these quick links and no system applications, in search mode.
    LauncherModel& makeSearching(const QByteArray& links)
    {
        rig.env.writeFile(rig.env.data() + QStringLiteral("/Tavio/links.json"), links);
        rig.env.setVariable("XDG_DATA_DIRS", rig.env.path(QStringLiteral("none")).toUtf8());
        LauncherModel& made = make();
        made.reset(LauncherMode::search);
        return made;
    }

    QStringList kinds() const
    {
        QStringList out;
        for (const LauncherItem& item : model->search().items())
            out.append(toString(item.kind));
        return out;
    }
    // The counts of what the launcher opened today, by label.
    QMap<QString, qint64> openedToday() const
    {
        QMap<QString, qint64> counts;
        for (const UsageJournal::Day& day : usage->journal().days)
            for (auto it = day.fromTavio.cbegin(); it != day.fromTavio.cend(); ++it)
                counts[it.key()] += it.value();
        return counts;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const LauncherItem& item : model->search().items())
            out.append(item.title);
        return out;
    }
};
