/*
 * Gives the pin tests everything that opening a link touches: a pins file written first, a fake
 * pasteboard, a usage recorder and a beep counter, handed over together by services().
 */
#pragma once

// Pins over a file of the temporary home, with the usage journal on and the beeps counted.

#include "../Assistant/AssistantRig.h"

#include "Base/Json.h"
#include "Launch/PinnedLinks.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "support/FakePasteboard.h"

#include <QTest>

using namespace Qt::StringLiterals;

inline QByteArray pinsFile(const QList<QuickLink>& links)
{
    QByteArray json = "[";
    for (const QuickLink& link : links) {
        // A size above 1 means a link already follows the "[", so no links gives "[]".
        if (json.size() > 1)
            json += ",";
        json += JsonWriter::write(link.toJson());
    }
    return json + "]";
}

// Members are built in declaration order, and usage takes references from base, so base stays
// first.
struct PinsRig {
    AssistantRig base;
    FakePasteboard pasteboard;
    UsageRecorder usage { base.workspace, base.defaults, base.clock, base.hub,
        UsageRecorder::hourly,
        { base.env.path(u"usage.json"_s), base.env.path(u"setup.json"_s), {} } };
    int beeps = 0;

    explicit PinsRig(const QList<QuickLink>& pinned = {})
    {
        QVERIFY(base.env.writeFile(PinnedLinks::standard().url, pinsFile(pinned)));
        usage.setEnabled(true);
    }
    // The result points back into this rig, which must outlive it.
    PinServices services(Workspace& workspace)
    {
        return { workspace, pasteboard, base.clock, &usage, [this] { ++beeps; } };
    }
    qint64 counted() const
    {
        qint64 total = 0;
        for (const UsageJournal::Day& day : usage.journal().days)
            for (const qint64 count : day.fromTavio)
                total += count;
        return total;
    }
};
