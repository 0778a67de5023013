#pragma once

#include "Launch/PinnedLinks.h"
#include "VunLinks/QuickLink.h"

#include <QList>
#include <QObject>

#include <functional>

class Clock;
class Pasteboard;
class UsageRecorder;
class Workspace;

// What opening a pinned link stands on: the clipboard's text for "{clipboard}", the workspace,
// the usage journal that counts each opening (absent: nothing is counted) and the alert sound
// of a link that cannot open.
struct PinServices {
    Workspace& workspace;
    Pasteboard& pasteboard;
    Clock& clock;
    UsageRecorder* usage = nullptr;
    std::function<void()> beep;
};

// The quick links pinned to the notch, as the notch shows them: read from "pinned-links.json"
// at first use, and set again by whoever changes that file. GUI thread only.
class Pins : public QObject {
    Q_OBJECT
public:
    explicit Pins(PinnedLinks store, QObject* parent = nullptr);

    const PinnedLinks& store() const { return m_store; }
    const QList<QuickLink>& links() const { return m_links; }
    // Writers set the list they read back from the store after changing it.
    void setLinks(const QList<QuickLink>& links);
    // Whether a pinned link has the same url text, in the same letter case.
    bool contains(const QuickLink& link) const;

    // Opens the link filled with the clipboard's text and today's date, in its application when
    // one is installed under that desktop id or name, else with the default handler. An address
    // that does not parse, or that the default handler refuses, beeps; only a valid one counts.
    void open(const QuickLink& link, const PinServices& services) const;
    // Removes the link from the store and shows the stored list again; false, after the beep,
    // when the store refuses, and the list stays as it was.
    bool unpin(const QuickLink& link, const std::function<void()>& beep);

Q_SIGNALS:
    void linksChanged();

private:
    PinnedLinks m_store;
    QList<QuickLink> m_links;
};
