/*
 * Walks a protocol-buffers message from front to back. next() reads a key with varint(), splits it
 * into field number and wire type and returns the value; both move m_position forward. Nothing is
 * returned at the end and on broken input alike, so a caller cannot tell the two apart.
 */
#include "Codes/ProtoReader.h"

#include <algorithm>

std::optional<quint64> ProtoReader::varint()
{
    quint64 value = 0;
    for (int index = 0; index < 10; ++index) {
        if (m_position >= m_bytes.size())
            return std::nullopt;
        // The bytes 0xAC 0x02 give 44, then 2 << 7 = 256, in all 300.
        const auto byte = quint8(m_bytes.at(m_position++));
        // The tenth group holds the 64th bit only; what lies beyond is dropped.
        value |= quint64(byte & 0x7f) << (7 * index);
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

std::optional<ProtoReader::Field> ProtoReader::next()
{
    for (;;) {
        if (m_position >= m_bytes.size())
            return std::nullopt;
        const auto key = varint();
        if (!key)
            return std::nullopt;
        // A key of 18 (0x12) gives field 2 and, from its low three bits, wire type 2.
        const quint64 number = *key >> 3;
        switch (*key & 7) {
        case 0: {
            const auto value = varint();
            if (!value)
                return std::nullopt;
            return Field { number, *value };
        }
        case 2: {
            const auto length = varint();
            if (!length || *length > quint64(m_bytes.size() - m_position))
                return std::nullopt;
            const QByteArray value = m_bytes.mid(m_position, qsizetype(*length));
            m_position += qsizetype(*length);
            return Field { number, value };
        }
        case 1:
        case 5:
            // Stops at the end when fewer bytes remain, which keeps the subtraction in the length
            // check from going negative.
            m_position = std::min(m_bytes.size(), m_position + ((*key & 7) == 1 ? 8 : 4));
            continue;
        default: // groups, and wire types without a meaning
            return std::nullopt;
        }
    }
}
