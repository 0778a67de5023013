#include "support/FakePasteboard.h"

FakePasteboard::FakePasteboard()
    : m_data(std::make_unique<QMimeData>())
{
}

void FakePasteboard::setText(const QString& text, bool concealed)
{
    auto* data = new QMimeData;
    data->setText(text);
    if (concealed)
        data->setData(concealedType, concealedValue);
    replace(data, true);
}

void FakePasteboard::setMimeData(QMimeData* data)
{
    replace(data ? data : new QMimeData, true);
}

std::optional<QString> FakePasteboard::text() const
{
    if (!m_data->hasText())
        return std::nullopt;
    return m_data->text();
}

const QMimeData* FakePasteboard::mimeData() const
{
    return m_data.get();
}

void FakePasteboard::clear()
{
    m_data = std::make_unique<QMimeData>();
    ++m_changes;
    m_ours = false;
    Write write;
    write.cleared = true;
    m_writes.append(write);
}

void FakePasteboard::preset(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    replace(data, false);
}

void FakePasteboard::preset(QMimeData* data)
{
    replace(data ? data : new QMimeData, false);
}

FakePasteboard::Write FakePasteboard::lastWrite() const
{
    return m_writes.isEmpty() ? Write() : m_writes.last();
}

bool FakePasteboard::isConcealed() const
{
    return m_data->data(concealedType) == concealedValue;
}

void FakePasteboard::replace(QMimeData* data, bool record)
{
    if (data != m_data.get())
        m_data.reset(data);
    ++m_changes;
    // A preset stands for another program's copy.
    m_ours = record;
    if (!record)
        return;
    Write write;
    if (data->hasText())
        write.text = data->text();
    write.concealed = isConcealed();
    for (const QString& format : data->formats())
        write.formats.insert(format, data->data(format));
    m_writes.append(write);
}
