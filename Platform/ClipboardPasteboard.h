#pragma once

#include "Platform/Pasteboard.h"

// The pasteboard over the session's clipboard (QClipboard, not the X11 selection).
// Use it from the GUI thread only, as QClipboard requires.
class ClipboardPasteboard final : public Pasteboard {
public:
    void setText(const QString& text, bool concealed = false) override;
    void setMimeData(QMimeData* data) override;
    std::optional<QString> text() const override;
    const QMimeData* mimeData() const override;
    void clear() override;
};
