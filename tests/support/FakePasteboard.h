#pragma once

#include "Platform/Pasteboard.h"

#include <QList>
#include <QMap>
#include <QMimeData>

#include <memory>

// A pasteboard in memory that records every write and clear, in order.
class FakePasteboard final : public Pasteboard {
public:
    // One change made through the interface; a clear is an entry with cleared set.
    struct Write {
        bool cleared = false;
        std::optional<QString> text;
        bool concealed = false;
        QMap<QString, QByteArray> formats; // every MIME type with its bytes
    };

    FakePasteboard();

    void setText(const QString& text, bool concealed = false) override;
    void setMimeData(QMimeData* data) override;
    std::optional<QString> text() const override;
    const QMimeData* mimeData() const override;
    void clear() override;
    quint64 changeCount() const override { return m_changes; }
    bool ownsContents() const override { return m_ours; }

    // What another program put on the clipboard: replaces the contents without recording a write.
    void preset(const QString& text);
    void preset(QMimeData* data);

    const QList<Write>& writes() const { return m_writes; }
    // The last write, or an empty entry when there was none.
    Write lastWrite() const;
    // Whether the current contents carry the concealed marker.
    bool isConcealed() const;

private:
    void replace(QMimeData* data, bool record);

    std::unique_ptr<QMimeData> m_data;
    QList<Write> m_writes;
    quint64 m_changes = 0;
    bool m_ours = false;
};
