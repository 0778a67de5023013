#include "KeyringLock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString bus = u"org.freedesktop.secrets"_s;
const QString servicePath = u"/org/freedesktop/secrets"_s;
const QString serviceInterface = u"org.freedesktop.Secret.Service"_s;
// gnome-keyring's own interface on the service object; its name is the daemon's.
const QString daemonInterface = u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s;

// A secret as the Secret Service carries it: (oayays).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const WireSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(WireSecret)

QString KeyringLock::defaultCollection()
{
    QDBusInterface service(bus, servicePath, serviceInterface, QDBusConnection::sessionBus());
    const QDBusReply<QDBusObjectPath> alias = service.call(u"ReadAlias"_s, u"default"_s);
    if (!alias.isValid()) {
        m_error = alias.error().message();
        return {};
    }
    if (alias.value().path() == u"/"_s) {
        m_error = u"no default collection"_s;
        return {};
    }
    return alias.value().path();
}

bool KeyringLock::lock()
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    QDBusInterface service(bus, servicePath, serviceInterface, QDBusConnection::sessionBus());
    const QDBusMessage reply = service.call(
        u"Lock"_s, QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(collection) }));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = reply.errorMessage();
        return false;
    }
    if (!isLocked()) {
        m_error = u"the collection is still unlocked"_s;
        return false;
    }
    return true;
}

bool KeyringLock::unlock()
{
    qDBusRegisterMetaType<WireSecret>();
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    // A plain session: the password crosses this private bus only.
    QDBusInterface service(bus, servicePath, serviceInterface, QDBusConnection::sessionBus());
    const QDBusMessage opened
        = service.call(u"OpenSession"_s, u"plain"_s, QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() == QDBusMessage::ErrorMessage || opened.arguments().size() != 2) {
        m_error = opened.errorMessage();
        return false;
    }
    const auto session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    QDBusInterface daemon(bus, servicePath, daemonInterface, QDBusConnection::sessionBus());
    const QDBusMessage reply = daemon.call(u"UnlockWithMasterPassword"_s,
        QVariant::fromValue(QDBusObjectPath(collection)),
        QVariant::fromValue(WireSecret { session, {}, m_password, u"text/plain"_s }));
    QDBusInterface(
        bus, session.path(), u"org.freedesktop.Secret.Session"_s, QDBusConnection::sessionBus())
        .call(u"Close"_s);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = reply.errorMessage();
        return false;
    }
    if (isLocked()) {
        m_error = u"the collection is still locked"_s;
        return false;
    }
    return true;
}

bool KeyringLock::isLocked()
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return false;
    QDBusInterface properties(
        bus, collection, u"org.freedesktop.DBus.Properties"_s, QDBusConnection::sessionBus());
    const QDBusReply<QDBusVariant> locked
        = properties.call(u"Get"_s, u"org.freedesktop.Secret.Collection"_s, u"Locked"_s);
    return locked.isValid() && locked.value().variant().toBool();
}
