#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>

// The pasteboard over the session's clipboard (QClipboard, not the X11 selection, which is
// never written). Use it from the GUI thread only, as QClipboard requires; make it once the
// application object exists.
class ClipboardPasteboard final : public Pasteboard {
public:
    ClipboardPasteboard();

    void setText(const QString& text, bool concealed = false) override;
    void setMimeData(QMimeData* data) override;
    std::optional<QString> text() const override;
    const QMimeData* mimeData() const override;
    void clear() override;
    quint64 changeCount() const override { return m_changes; }
    bool ownsContents() const override { return m_ours; }

private:
    void written(bool ours);

    // Receives the clipboard's change signal for as long as this pasteboard lives.
    QObject m_watcher;
    quint64 m_changes = 0;
    bool m_ours = false;
    bool m_writing = false;
};
