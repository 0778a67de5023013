#include "Platform/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

ClipboardPasteboard::ClipboardPasteboard()
{
    QObject::connect(clipboard(), &QClipboard::dataChanged, &m_watcher, [this] {
        // Our own writes are counted where they are made; a late signal of one of them comes
        // while we still own the clipboard. Anything else is another program's copy.
        if (m_writing || clipboard()->ownsClipboard())
            return;
        ++m_changes;
        m_ours = false;
    });
}

void ClipboardPasteboard::written(bool ours)
{
    ++m_changes;
    m_ours = ours;
}

void ClipboardPasteboard::setText(const QString& text, bool concealed)
{
    auto* data = new QMimeData;
    data->setText(text);
    if (concealed)
        data->setData(concealedType, concealedValue);
    setMimeData(data);
}

void ClipboardPasteboard::setMimeData(QMimeData* data)
{
    m_writing = true;
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    m_writing = false;
    written(true);
}

std::optional<QString> ClipboardPasteboard::text() const
{
    const QMimeData* data = mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

const QMimeData* ClipboardPasteboard::mimeData() const
{
    return clipboard()->mimeData(QClipboard::Clipboard);
}

void ClipboardPasteboard::clear()
{
    m_writing = true;
    clipboard()->clear(QClipboard::Clipboard);
    m_writing = false;
    written(false);
}
