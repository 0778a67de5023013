#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QMimeData;

// Raw values of enumerations: fromString<E>(raw) gives the case, or nothing. Each header with
// such an enumeration declares this template again and specialises it.
template<typename E> std::optional<E> fromString(const QString& raw);

// A reference to a record of one of the family's applications: a kind and an id, written
// "vun:<kind>/<id>". Only the validating factories make one, so every reference has a valid id.
class VunRef {
public:
    enum class Kind {
        company,
        mission,
        note,
        quote,
        invoice,
        ticket,
        lead,
        product,
        release,
        zulkProject,
        brand,
        moodboard,
        presentation,
        conversation,
        call,
        bug,
        topic,
        run,
        marjoletProject,
    };

    // The 19 kinds in declaration order.
    static QList<Kind> allKinds();
    // Older kind names the text parser still reads; they are never written.
    static const QHash<QString, Kind>& aliases();

    // Parses the text form; surrounding white space is ignored, aliases are read.
    static std::optional<VunRef> parse(const QString& text);
    // Nothing unless isValidID(id).
    static std::optional<VunRef> make(Kind kind, const QString& id);
    // 1 to 64 characters of A-Z, a-z, 0-9, "-", "_", "."; neither "." nor "..".
    static bool isValidID(const QString& id);

    Kind kind() const { return m_kind; }
    QString id() const { return m_id; }
    // "vun:<kind>/<id>", with the kind's own raw value.
    QString description() const;

    // The JSON form is the text form as a string.
    QJsonValue toJson() const;
    // error receives the decoder's message when there is no reference.
    static std::optional<VunRef> fromJson(const QJsonValue& value, QString* error = nullptr);

    // The pasteboard type of a reference: the family's prefix followed by "ref".
    static QString pasteboardType();
    // The reference type's data (UTF-8 text form), then plain text. The caller owns the result.
    QMimeData* toMimeData() const;
    // The reference type's data when offered, else the plain text.
    static std::optional<VunRef> fromMimeData(const QMimeData& data);

    bool operator==(const VunRef& other) const = default;

private:
    VunRef(Kind kind, QString id)
        : m_kind(kind)
        , m_id(std::move(id))
    {
    }

    Kind m_kind;
    QString m_id;
};

// The kind's raw value.
QString toString(VunRef::Kind kind);
// Exact raw value ("zulk-project"), case-sensitive; aliases are not kinds here.
template<> std::optional<VunRef::Kind> fromString<VunRef::Kind>(const QString& text);

size_t qHash(const VunRef& ref, size_t seed = 0);
