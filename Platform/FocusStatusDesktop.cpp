#include "Platform/FocusStatusDesktop.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <gio/gio.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int answerTimeout = 300; // ms
constexpr const char* gnomeSchema = "org.gnome.desktop.notifications";
constexpr const char* bannersKey = "show-banners";

} // namespace

FocusStatusDesktop::FocusStatusDesktop(const QDBusConnection& bus)
    : m_bus(bus)
{
    // Making settings of a schema that is not installed aborts the process: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema
        = source ? g_settings_schema_source_lookup(source, gnomeSchema, TRUE) : nullptr;
    if (!schema)
        return;
    if (g_settings_schema_has_key(schema, bannersKey))
        m_gnome = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
}

FocusStatusDesktop::~FocusStatusDesktop()
{
    if (m_gnome)
        g_object_unref(m_gnome);
}

bool FocusStatusDesktop::available()
{
    if (m_gnome)
        return true;
    QDBusMessage ask = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s,
        u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    ask << u"org.freedesktop.Notifications"_s;
    const QDBusMessage reply = m_bus.call(ask, QDBus::Block, answerTimeout);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
        && reply.arguments().constFirst().toBool();
}

bool FocusStatusDesktop::isOn()
{
    return notificationsInhibited() || bannersHidden();
}

bool FocusStatusDesktop::notificationsInhibited()
{
    QDBusMessage get = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
        u"/org/freedesktop/Notifications"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.freedesktop.Notifications"_s << u"Inhibited"_s;
    // A server that is not running holds nothing back: asking must not start one.
    get.setAutoStartService(false);
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, answerTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return false;
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool FocusStatusDesktop::bannersHidden()
{
    return m_gnome && !g_settings_get_boolean(m_gnome, bannersKey);
}
