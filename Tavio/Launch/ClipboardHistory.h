#pragma once

#include "Launch/ClipEntry.h"
#include "Launch/ClipStore.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <optional>

class Clock;
class Defaults;
class Pasteboard;
class QTimer;
class Workspace;

// The clipboard recorder: looks at the clipboard twice a second, turns each new copy into an
// entry (unless it must not be kept), keeps the live history and stores it in "clipboard.json"
// with its images. The list and every operation belong to the GUI thread, where Qt's clipboard
// lives; hashing, TIFF decoding and image writes run on a worker thread of the recorder.
//
// Never kept: a copy marked by a password manager (the nspasteboard types, or
// Pasteboard::concealedType), one made while an excluded application is in front, a login-code
// link, a text longer than maxText, and whatever was on the clipboard when recording started.
// The stored values weigh at most ClipHistory::maxBytes.
class ClipboardHistory : public QObject {
    Q_OBJECT

public:
    // The longest text kept, in UTF-8 bytes (1 MiB): a longer copy is not recorded.
    static constexpr qsizetype maxText = 1024 * 1024;
    // The longest PNG kept, and the longest TIFF decoded, in bytes.
    static constexpr qsizetype maxPNG = 5'242'880;
    static constexpr qsizetype maxTIFF = 20'971'519;
    // How often the clipboard is looked at.
    static constexpr int pollIntervalMs = 500;

    // Loads the stored history; records nothing until apply().
    ClipboardHistory(Pasteboard& pasteboard, Workspace& workspace, Defaults& defaults, Clock& clock,
        ClipStore store = ClipStore::standard(), QObject* parent = nullptr);
    ~ClipboardHistory() override;

    // The retention choices of the settings, (days, label).
    static QList<QPair<int, QString>> retentions();
    // "clipboard.on": true unless stored false.
    bool enabled() const;
    // "clipboard.days" in seconds: 30 days unless an integer is stored.
    double maxAge() const;
    // "clipboard.excluded", folded: application names whose copies are never kept.
    QStringList excluded() const;
    // The applications ignored while "clipboard.excluded" is unset, as the settings show them.
    static QString excludedDefault();

    // Newest first.
    const QList<ClipEntry>& entries() const { return m_entries; }
    const ClipStore& store() const { return m_store; }
    bool isRecording() const { return m_timer != nullptr; }

    // Starts or stops recording to match enabled(); what is on the clipboard when recording
    // starts is never recorded. Any number of calls.
    void apply();
    // Looks at the clipboard once, as each tick does.
    void poll();

    void togglePin(const QUuid& id);
    void remove(const QUuid& id);
    void clearUnpinned();
    // Everything, pinned entries too, with the file and the image folder; recording goes on.
    void clear();
    // Puts the entry back on the clipboard and first in the list, dated now. Its data is made
    // ready before the clipboard is touched, so a failure (an image file gone) leaves the
    // clipboard as it was and returns false. The recorder never records its own write.
    bool restore(const ClipEntry& entry);
    // Installs a list: prunes it by maxAge(), deletes the image files no remaining entry
    // names, saves. A failed save is only logged.
    void commit(const QList<ClipEntry>& list, const QList<ClipEntry>& dropping);

Q_SIGNALS:
    void changed();

private:
    struct Copy;
    // The front application's name, unless it is excluded (then nothing is to be recorded).
    bool frontAllows(std::optional<QString>* name) const;
    // Builds the entry on the worker; it comes back to receive().
    void record(const Copy& copy);
    void receive(const std::optional<ClipEntry>& entry, const QByteArray& png);

    Pasteboard& m_pasteboard;
    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_clock;
    ClipStore m_store;
    QList<ClipEntry> m_entries;
    quint64 m_lastCount = 0;
    QTimer* m_timer = nullptr;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
};
