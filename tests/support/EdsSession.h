#pragma once

#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>
#include <vector>

// A session bus of the test's own, on which nothing starts by activation, and on it, when asked,
// evolution-data-server's registry and calendar factory over folders of the test. Made before
// anything in the process touches a bus: GDBus keeps the first one it connects to.
class EdsSession {
public:
    static constexpr const char* registryName = "org.gnome.evolution.dataserver.Sources5";
    static constexpr const char* calendarsName = "org.gnome.evolution.dataserver.Calendar8";

    EdsSession()
    {
        for (const char* folder : { "config", "data", "cache" })
            QDir(m_root.path()).mkpath(QLatin1String(folder));
        qputenv("GSETTINGS_BACKEND", "memory");
        qputenv("XDG_CONFIG_HOME", path(u"config").toUtf8());
        qputenv("XDG_DATA_HOME", path(u"data").toUtf8());
        qputenv("XDG_CACHE_HOME", path(u"cache").toUtf8());
    }

    ~EdsSession()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            QProcess& process = **it;
            if (process.state() == QProcess::NotRunning)
                continue;
            ::kill(pid_t(process.processId()), SIGCONT);
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(1000);
        }
    }

    QString path(QStringView name) const
    {
        return m_root.path() + QLatin1Char('/') + name.toString();
    }

    // The bus, with no service files: what is not started by the test is not there.
    bool startBus()
    {
        const QByteArray address = m_bus.start();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

    // A calendar of the local backend (or of a backend named otherwise, which cannot open),
    // written before the registry starts.
    bool addCalendar(const QString& uid, const QString& name, const QByteArray& ics,
        bool enabled = true, const QString& backend = QStringLiteral("local"))
    {
        const QString sources = path(u"config") + QStringLiteral("/evolution/sources");
        const QString folder = path(u"data") + QStringLiteral("/evolution/calendar/") + uid;
        if (!QDir().mkpath(sources) || !QDir().mkpath(folder))
            return false;
        QFile source(sources + u'/' + uid + QStringLiteral(".source"));
        QFile data(folder + QStringLiteral("/calendar.ics"));
        if (!source.open(QIODevice::WriteOnly) || !data.open(QIODevice::WriteOnly))
            return false;
        source.write("[Data Source]\nDisplayName=" + name.toUtf8()
            + "\nEnabled=" + QByteArray(enabled ? "true" : "false")
            + "\nParent=local-stub\n\n[Calendar]\nBackendName=" + backend.toUtf8() + "\n");
        data.write(ics);
        return true;
    }

    // The registry and the calendar factory, once both own their names.
    bool startStore()
    {
        // This process already points at the bus and the folders.
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_registry = &start(QStringLiteral("/usr/libexec/evolution-source-registry"), {}, env);
        // It owns its name before it lists its sources.
        if (!QTest::qWaitFor([] { return registryAnswers(); }, 15000))
            return false;
        m_factory = &start(QStringLiteral("/usr/libexec/evolution-calendar-factory"), {}, env);
        return QTest::qWaitFor([this] { return hasOwner(calendarsName); }, 15000);
    }

    static bool installed()
    {
        return QFile::exists(QStringLiteral("/usr/libexec/evolution-source-registry"))
            && QFile::exists(QStringLiteral("/usr/libexec/evolution-calendar-factory"))
            && !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
    }

    // Stops or resumes a daemon: a store that no longer answers, without going away.
    void pauseRegistry(bool paused) { signal(m_registry, paused); }
    void pauseFactory(bool paused) { signal(m_factory, paused); }

    static bool registryAnswers()
    {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=") + QLatin1String(registryName),
                QStringLiteral("/org/gnome/evolution/dataserver/SourceManager"),
                QStringLiteral("org.freedesktop.DBus.ObjectManager.GetManagedObjects") });
        ask.waitForFinished(3000);
        return ask.exitCode() == 0 && ask.readAllStandardOutput().contains("Calendar");
    }

    static bool hasOwner(const char* name)
    {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.DBus"),
                QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                QStringLiteral("string:") + QLatin1String(name) });
        ask.waitForFinished(3000);
        return ask.readAllStandardOutput().contains("boolean true");
    }

private:
    QProcess& start(
        const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        process->waitForStarted(5000);
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    static void signal(QProcess* process, bool paused)
    {
        if (process && process->state() == QProcess::Running)
            ::kill(pid_t(process->processId()), paused ? SIGSTOP : SIGCONT);
    }

    QTemporaryDir m_root;
    // Ends after the daemons on it.
    PrivateBus m_bus;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QProcess* m_registry = nullptr;
    QProcess* m_factory = nullptr;
};
