#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <functional>

// The test session's openbox binds keys of its own, as it does on a desktop (Alt+Space for its
// window menu, Ctrl+Alt and the arrows for its desktops): a test of such a key lets the window
// manager read a copy of its settings without those bindings, and gives it its own settings back
// afterwards. Only in the test session's throw-away home, and only when the keys are held.
class OpenboxWithout {
public:
    // The bindings by openbox's names ("A-space", "C-A-Left"); freed tells whether the keys are
    // free now.
    OpenboxWithout(const QStringList& bindings, std::function<bool()> freed)
        : m_freed(std::move(freed))
    {
        if (m_freed() || qEnvironmentVariableIsEmpty("TAVIO_IN_SESSION"))
            return;
        m_path
            = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))
            + QStringLiteral("/openbox/rc.xml");
        QFile system(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        if (QFile::exists(m_path) || !system.open(QIODevice::ReadOnly))
            return;
        QString settings = QString::fromUtf8(system.readAll());
        for (const QString& binding : bindings)
            settings.remove(QRegularExpression(QStringLiteral("<keybind key=\"")
                    + QRegularExpression::escape(binding) + QStringLiteral("\">.*?</keybind>"),
                QRegularExpression::DotMatchesEverythingOption));
        QDir().mkpath(QFileInfo(m_path).path());
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(settings.toUtf8()) < 0)
            return;
        file.close();
        m_written = true;
        QProcess::execute(QStringLiteral("openbox"), { QStringLiteral("--reconfigure") });
        for (int i = 0; i < 100 && !m_freed(); ++i)
            QTest::qWait(50);
    }
    ~OpenboxWithout()
    {
        if (!m_written)
            return;
        QFile::remove(m_path);
        QProcess::execute(QStringLiteral("openbox"), { QStringLiteral("--reconfigure") });
        for (int i = 0; i < 100 && m_freed(); ++i)
            QTest::qWait(50);
    }
    OpenboxWithout(const OpenboxWithout&) = delete;
    OpenboxWithout& operator=(const OpenboxWithout&) = delete;

private:
    std::function<bool()> m_freed;
    QString m_path;
    bool m_written = false;
};
