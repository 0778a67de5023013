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
    : m_counting(QObject::connect(clipboard(), &QClipboard::dataChanged, [this] { ++m_changes; }))
{
}

ClipboardPasteboard::~ClipboardPasteboard()
{
    QObject::disconnect(m_counting);
}

void ClipboardPasteboard::setText(const QString& text, bool concealed)
{
    auto* data = new QMimeData;
    data->setText(text);
    if (concealed)
        data->setData(concealedType, concealedValue);
    clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void ClipboardPasteboard::setMimeData(QMimeData* data)
{
    clipboard()->setMimeData(data, QClipboard::Clipboard);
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
    clipboard()->clear(QClipboard::Clipboard);
}
