#pragma once

#include "Base/Failure.h"
#include "Base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A connected-screens reply that does not hold the record asked for. The path names the key
// that failed ("slideshows", "0", "id"); it is empty for the reply as a whole.
class ScreenDecodingFailure : public Failure {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    ScreenDecodingFailure(Kind kind, QStringList path, QString detail = {});
    Kind kind() const { return m_kind; }
    QStringList path() const { return m_path; }
    // What was wrong with the data, for dataCorrupted ("success false").
    QString detail() const { return m_detail; }
    QString description() const override;

private:
    Kind m_kind;
    QStringList m_path;
    QString m_detail;
};

// Strict reading of the screens' JSON: a required key must be present, not null and of its
// type; an optional key may be absent or null. The first failure is thrown.
namespace ScreenDecode {

[[noreturn]] void fail(
    ScreenDecodingFailure::Kind kind, const QStringList& path, const QString& detail = {});
// The value as an object; null and other types fail.
QJsonObject object(const QJsonValue& value, const QStringList& path);

// Reads one non-null value; records provide `static T decode(const QJsonValue&, const
// QStringList&)`.
template<class T> struct Reader {
    static T read(const QJsonValue& value, const QStringList& path)
    {
        return T::decode(value, path);
    }
};
template<> struct Reader<QString> {
    static QString read(const QJsonValue& value, const QStringList& path);
};
template<> struct Reader<bool> {
    static bool read(const QJsonValue& value, const QStringList& path);
};
// A whole number within the signed 64-bit range; fractions and huge numbers fail.
template<> struct Reader<qint64> {
    static qint64 read(const QJsonValue& value, const QStringList& path);
};
template<class T> struct Reader<QList<T>> {
    static QList<T> read(const QJsonValue& value, const QStringList& path)
    {
        if (value.isNull())
            fail(ScreenDecodingFailure::Kind::valueNotFound, path);
        if (!value.isArray())
            fail(ScreenDecodingFailure::Kind::typeMismatch, path);
        const QJsonArray array = value.toArray();
        QList<T> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QStringList at = path + QStringList { QString::number(i) };
            if (array.at(i).isNull())
                fail(ScreenDecodingFailure::Kind::valueNotFound, at);
            result.append(Reader<T>::read(array.at(i), at));
        }
        return result;
    }
};

template<class T> T required(const QJsonObject& object, const QString& key, const QStringList& path)
{
    const QStringList at = path + QStringList { key };
    if (!object.contains(key))
        fail(ScreenDecodingFailure::Kind::keyNotFound, at);
    const QJsonValue value = object.value(key);
    if (value.isNull())
        fail(ScreenDecodingFailure::Kind::valueNotFound, at);
    return Reader<T>::read(value, at);
}

template<class T>
std::optional<T> optional(const QJsonObject& object, const QString& key, const QStringList& path)
{
    const auto value = JsonRead::present(object, key);
    if (!value)
        return std::nullopt;
    return Reader<T>::read(*value, path + QStringList { key });
}

} // namespace ScreenDecode

// One screen as listed to the user.
struct ScreenSummary {
    QString deviceId;
    QString name;
    QString location;

    // The name, else the device id.
    QString displayName() const;
    static ScreenSummary decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenSummary&) const = default;
};

// What a screen shows in kiosk mode: a slideshow, the hub, or everything.
struct ScreenMode {
    enum class Kind { deck, hub, all };
    Kind kind = Kind::hub;
    QString slideshowId; // for deck only

    static ScreenMode deck(const QString& id) { return { Kind::deck, id }; }
    static ScreenMode hub() { return { Kind::hub, {} }; }
    static ScreenMode all() { return { Kind::all, {} }; }

    // The form items that set this mode.
    QMap<QString, QString> payload() const;
    bool operator==(const ScreenMode& other) const;
};

// The state of one screen.
struct ScreenState {
    struct Slideshow {
        QString id;
        QString name;
        static Slideshow decode(const QJsonValue& value, const QStringList& path = {});
        bool operator==(const Slideshow&) const = default;
    };
    struct Command {
        QString status;
        static Command decode(const QJsonValue& value, const QStringList& path = {});
        bool operator==(const Command&) const = default;
    };

    QString name;
    QString location;
    bool online = false;
    bool kioskOverride = false;
    std::optional<QString> kioskSelected;
    QList<Slideshow> slideshows;
    std::optional<Command> lastCommand;
    bool sessionActive = false;
    bool sessionMine = false;

    // The hub without an override, else the selected slideshow, else everything.
    ScreenMode mode() const;
    static ScreenState decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenState&) const = default;
};
size_t qHash(const ScreenState::Slideshow& slideshow, size_t seed = 0);

// A project offered on the screens.
struct ScreenProject {
    qint64 id = 0;
    QString name;
    std::optional<QString> client;
    std::optional<QString> stage;

    static ScreenProject decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenProject&) const = default;
};
size_t qHash(const ScreenProject& project, size_t seed = 0);

// A document offered on the screens.
struct ScreenDocument {
    qint64 id = 0;
    QString title;
    std::optional<QString> number;
    std::optional<QString> recipient;
    bool hasPdf = false;

    static ScreenDocument decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenDocument&) const = default;
};
size_t qHash(const ScreenDocument& document, size_t seed = 0);

// A step or a task of what is shown.
struct ScreenStep {
    qint64 id = 0;
    QString title;
    std::optional<QString> status;

    static ScreenStep decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenStep&) const = default;
};
size_t qHash(const ScreenStep& step, size_t seed = 0);

// A file of what is shown; its id is a JSON string.
struct ScreenFile {
    QString id;
    QString name;
    QString kind;

    static ScreenFile decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenFile&) const = default;
};
size_t qHash(const ScreenFile& file, size_t seed = 0);

// What a screen currently shows.
struct ScreenShown {
    std::optional<qint64> page;
    std::optional<qint64> pageCount;
    std::optional<QList<ScreenStep>> steps;
    std::optional<QList<ScreenStep>> tasks;
    std::optional<QList<ScreenFile>> files;
    std::optional<qint64> commentCount;

    static ScreenShown decode(const QJsonValue& value, const QStringList& path = {});
    bool operator==(const ScreenShown&) const = default;
};

// A place inside a view, sent with a show request.
struct ScreenPosition {
    QString section;
    qint64 item = 0;
    bool open = false;
    qint64 scroll = 0;

    bool operator==(const ScreenPosition&) const = default;
};

namespace ScreenCode {
// The 64 lower-case hexadecimal digits that end a scanned "…/pair/<token>" code; nothing for
// any other text.
std::optional<QString> token(const QString& from);
} // namespace ScreenCode

// The pages needed to show `count` items, `perScreen` a page; at least 1. A page size below 1
// counts as 1.
qint64 screenListPages(qint64 count, qint64 perScreen);
