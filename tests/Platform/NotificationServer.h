#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// What the stand-in notification server says of its Inhibited property.
enum class Inhibited { True, False, NotBoolean, Missing, TooSlow };

// The Inhibited property of org.freedesktop.Notifications, as a boolean or as a text.
class InhibitedFlag : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)
public:
    bool inhibited() const
    {
        if (slow)
            QThread::msleep(1000);
        return value;
    }
    std::atomic<bool> value = false;
    std::atomic<bool> slow = false;
};

class InhibitedText : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(QString Inhibited READ inhibited)
public:
    QString inhibited() const { return QStringLiteral("true"); }
};

// A stand-in for the session's notification server: the name and object on a connection of
// their own, served from a thread of their own, so that a blocking call from the test's thread
// goes through the bus and finds it answering.
class NotificationServer {
public:
    explicit NotificationServer(Inhibited inhibited)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name()))
    {
        if (inhibited == Inhibited::NotBoolean) {
            m_object = std::make_unique<InhibitedText>();
        } else {
            auto flag = std::make_unique<InhibitedFlag>();
            flag->value = inhibited == Inhibited::True;
            flag->slow = inhibited == Inhibited::TooSlow;
            m_object = std::move(flag);
        }
        m_thread.start();
        m_object->moveToThread(&m_thread);
        // Without its properties the object still answers, with an unknown-property error.
        const QDBusConnection::RegisterOptions options = inhibited == Inhibited::Missing
            ? QDBusConnection::ExportAllSlots
            : QDBusConnection::ExportAllProperties;
        m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                           m_object.get(), options)
            && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~NotificationServer()
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(name());
        m_thread.quit();
        m_thread.wait();
    }
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // Whether it owns the name on the bus.
    bool registered() const { return m_registered; }

private:
    static QString name() { return QStringLiteral("tavio-test-notification-server"); }

    QDBusConnection m_bus;
    QThread m_thread;
    std::unique_ptr<QObject> m_object;
    bool m_registered = false;
};
