#pragma once

#include <QByteArray>

#include <optional>
#include <utility>
#include <variant>

// Reads the fields of a protocol-buffers message in order. Only what an authenticator export
// needs: varints and length-delimited fields; fixed-width fields are skipped, groups end the
// reading. Every length is checked against the bytes that remain.
class ProtoReader {
public:
    // A varint, or the bytes of a length-delimited field.
    using Value = std::variant<quint64, QByteArray>;
    struct Field {
        quint64 number;
        Value value;
    };

    explicit ProtoReader(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    // The next field, or nothing at the end or at a field that cannot be read.
    std::optional<Field> next();

private:
    std::optional<quint64> varint();

    QByteArray m_bytes;
    qsizetype m_position = 0;
};
