#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The desktop's general clipboard.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The MIME type, and its value, by which clipboard managers (Klipper, CopyQ…) skip a secret.
    static inline const QString concealedType = QStringLiteral("x-kde-passwordManagerHint");
    static inline const QByteArray concealedValue = QByteArrayLiteral("secret");

    // Replaces the contents with plain text; concealed marks a secret (codes, tokens).
    virtual void setText(const QString& text, bool concealed = false) = 0;
    // Replaces the contents with typed data; takes ownership of data.
    virtual void setMimeData(QMimeData* data) = 0;
    // The plain text on the clipboard, or nothing when it holds no text.
    virtual std::optional<QString> text() const = 0;
    // The contents, owned by the pasteboard and valid until its next change; null when unknown.
    virtual const QMimeData* mimeData() const = 0;
    // Empties the clipboard.
    virtual void clear() = 0;
    // Goes up at every change of the contents, ours or another program's: a copy compares it
    // later to tell whether anything replaced it.
    virtual quint64 changeCount() const = 0;
    // Whether the contents are still the ones this program put there.
    virtual bool ownsContents() const = 0;
};
