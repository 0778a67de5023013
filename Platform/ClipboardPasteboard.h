#pragma once

#include "Platform/Pasteboard.h"

#include <QMetaObject>

// The pasteboard over the session's clipboard (QClipboard, not the X11 selection).
// Use it from the GUI thread only, as QClipboard requires.
class ClipboardPasteboard final : public Pasteboard {
public:
    // Counts the clipboard's changes from now on; the application object must exist.
    ClipboardPasteboard();
    ~ClipboardPasteboard() override;
    ClipboardPasteboard(const ClipboardPasteboard&) = delete;
    ClipboardPasteboard& operator=(const ClipboardPasteboard&) = delete;

    void setText(const QString& text, bool concealed = false) override;
    void setMimeData(QMimeData* data) override;
    std::optional<QString> text() const override;
    const QMimeData* mimeData() const override;
    void clear() override;
    // Counts QClipboard's dataChanged for the clipboard (never the primary selection).
    quint64 changeCount() const override { return m_changes; }

private:
    quint64 m_changes = 0;
    QMetaObject::Connection m_counting;
};
