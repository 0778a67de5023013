#pragma once

#include "../Assistant/AssistantRig.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/BrowserBookmarks.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launcher/LauncherModel.h"
#include "Tavio/Notch/Pins.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "support/FakeFileSearch.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenGrabber.h"
#include "support/FakeWindows.h"
#include "support/MemorySecretStore.h"

#include <QDir>
#include <QFile>

#include <memory>

// The doubles under the process's login codes.
struct LauncherCodes {
    MemorySecretStore secrets;
    FakeOwnerAuth auth;
    FakeScreenGrabber grabber;
    FakePasteboard pasteboard;

    // Leaves no account from an earlier test.
    void clear()
    {
        const OTPKeychain keychain(secrets);
        for (const OTPEntry& entry : keychain.entries())
            keychain.remove(entry.id);
    }
};
inline LauncherCodes& launcherCodes()
{
    static LauncherCodes codes;
    return codes;
}

// The process's clipboard recorder, bookmarks, script runner and login codes, over doubles that
// outlive every test.
inline void makeLauncherSources()
{
    static FakePasteboard pasteboard;
    static FakeWorkspace workspace;
    static bool made = false;
    if (made)
        return;
    made = true;
    ClipboardHistory::makeShared(pasteboard, workspace);
    BrowserBookmarks::makeShared(workspace);
    ScriptRunner::makeShared(pasteboard);
    LauncherCodes& codes = launcherCodes();
    MacCodes::makeShared(codes.auth, codes.secrets, codes.pasteboard, codes.grabber);
}

// A launcher model over a real assistant in a temporary home, with a private runtime folder.
struct LauncherRig {
    AssistantRig rig;
    FakePasteboard pasteboard;
    FakeFileSearch files;
    FakeWindows windows;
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
        makeLauncherSources();
        launcherCodes().clear();
    }

    LauncherModel& make()
    {
        rig.make();
        usage = std::make_unique<UsageRecorder>(rig.workspace, rig.defaults, rig.clock, rig.hub);
        LauncherServices services { *rig.assistant, rig.workspace, pasteboard, files, rig.defaults,
            rig.clock };
        services.windows = &windows;
        services.usage = usage.get();
        pins = std::make_unique<Pins>(PinnedLinks::standard());
        services.pins = pins.get();
        services.voice = voice;
        model = std::make_unique<LauncherModel>(services);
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
