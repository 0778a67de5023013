#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>

PrivateBus::~PrivateBus()
{
    stop();
}

QByteArray PrivateBus::start()
{
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("services")))
        return {};
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path="
        + QFile::encodeName(m_dir.filePath(QStringLiteral("bus")))
        + "</listen><auth>EXTERNAL</auth><servicedir>"
        + QFile::encodeName(m_dir.filePath(QStringLiteral("services")))
        + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
          "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
          "</busconfig>\n");
    config.close();
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    if (!m_daemon.waitForStarted(10000) || !m_daemon.waitForReadyRead(10000))
        return {};
    return m_daemon.readLine().trimmed();
}

bool PrivateBus::stop()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return true;
    m_daemon.terminate();
    if (m_daemon.waitForFinished(5000))
        return true;
    m_daemon.kill();
    m_daemon.waitForFinished(1000);
    return false;
}
