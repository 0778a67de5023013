#pragma once

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Notifications/Inbox.h"
#include "Notifications/QuietHours.h"
#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"
#include "Sources/Ntfy.h"
#include "VunLinks/QuickLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// What a phone edition needs of the core library: the ntfy poll, push registration, the face of
// a widget, the quiet window's next change and the keyboard's helpers. The desktop application
// calls none of it.

template<typename E> std::optional<E> fromString(const QString& raw);

namespace Ntfy {
// <server>/<topics>/json?poll=1[&since=…][&id=…]; nothing when there is no stream address.
std::optional<QUrl> pollURL(const QString& server, const QStringList& topics,
    const std::optional<QString>& since, const std::optional<QString>& id);
// The messages of a poll reply, in order; other events and unreadable lines are dropped.
QList<NtfyMessage> messages(const QByteArray& body);
} // namespace Ntfy

// Device registration with the maker's push service.
namespace Push {
// https://<push host>/push/v1/devices
QUrl devicesURL();
QString bundleID();
// Lowercase hexadecimal, two digits a byte.
QString hex(const QByteArray& bytes);
// {"bundleId","deviceToken","environment","topics"}, keys sorted, compact.
QByteArray registration(const QByteArray& token, const QStringList& topics, bool development);
// {"deviceToken"}, compact.
QByteArray unregistration(const QByteArray& token);
// The (topic, message id) of a remote notification's "tavio" entry; each must be 1 to 64
// ASCII letters, digits, "-" or "_".
std::optional<QPair<QString, QString>> target(const QVariantMap& userInfo);
} // namespace Push

// A phone widget's face.
enum class Face { idle, alert, sleep };
QString toString(Face face);
template<> std::optional<Face> fromString<Face>(const QString& raw);
// alert when an unread item of the last seven days interrupts, else sleep while quiet, else idle.
Face faceState(const Inbox& inbox, bool quiet, const Clock& clock);

// Where a notification opens on a phone: its own https address, else its source's web opener.
std::optional<QUrl> webTarget(const SourcesConfig& config, const TavioNotification& notification);

// The next instant after `after` at which the quiet window starts or ends, at minute 0 in the
// calendar's zone; nothing for an empty window. An hour skipped by a clock change gives the
// first instant after the jump; an hour that occurs twice gives its first occurrence.
std::optional<QDateTime> nextChange(
    const QuietHours& hours, const QDateTime& after, const Calendar& calendar);

// The text a keyboard action works on and how many characters before the cursor it replaces:
// the trimmed selection, else the trimmed last line before the cursor.
QPair<QString, int> keyboardArgument(
    const std::optional<QString>& selected, const std::optional<QString>& before);

// "tel:" with the digits of the text's last phone number (9 to 15 digits).
std::optional<QUrl> callBackURL(const QString& text);

// A text the phone's keyboard inserts, by its name.
struct Snippet {
    QString name;
    QString text;

    Json toJson() const;
    // Nothing unless both keys hold texts.
    static std::optional<Snippet> fromJson(const QJsonValue& value);

    bool operator==(const Snippet&) const = default;
};

// What the phone's keyboard offers: quick links and snippets.
struct KeyboardItems {
    QList<QuickLink> links;
    QList<Snippet> snippets;

    // One link, the work hub's web address, and no snippet.
    static KeyboardItems seed();

    // Adds the content as a link when it is an acceptable address with "://", else as a
    // snippet; named after its first 24 characters when the name is blank. Blank content adds
    // nothing.
    void add(const QString& name, const QString& content);

    Json toJson() const;
    // Nothing unless both lists are there and every element reads.
    static std::optional<KeyboardItems> fromJson(const QJsonValue& value);

    bool operator==(const KeyboardItems&) const = default;
};
