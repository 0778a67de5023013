#include "Tavio/Launch/ClipboardHistory.h"

#include "Base/Defaults.h"
#include "Platform/ClipboardPasteboard.h"

#include "support/FakeWorkspace.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Another process that owns the clipboard while it runs.
struct Owner {
    QProcess process;

    explicit Owner(const QString& text, bool concealed = false)
    {
        QStringList args { text };
        if (concealed)
            args.append(u"concealed"_s);
        process.start(QStringLiteral(CLIPBOARD_OWNER), args);
        if (!process.waitForReadyRead(10000))
            qWarning("clipboard-owner did not start: %s", qPrintable(process.errorString()));
    }
    ~Owner()
    {
        process.kill();
        process.waitForFinished();
    }
};

QStringList values(const ClipboardHistory& history)
{
    QStringList out;
    for (const ClipEntry& entry : history.entries())
        out.append(entry.value);
    return out;
}

} // namespace

// The recorder on the session's real clipboard, against copies made by another program.
class ClipboardX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anotherProgramsCopies()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        TempEnv env;
        ClipboardPasteboard pasteboard;
        FakeWorkspace workspace;
        Defaults defaults(env.config() + u"/Tavio/defaults.json"_s);
        TestClock clock;
        ClipboardHistory history(pasteboard, workspace, defaults, clock);
        history.apply();

        Owner first(u"copié ailleurs"_s);
        QTRY_COMPARE_WITH_TIMEOUT(values(history), QStringList { u"copié ailleurs"_s }, 5000);

        // A password manager's copy is skipped; the next plain one is kept.
        Owner secret(u"mot de passe"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(pasteboard.text() == u"mot de passe"_s, 5000);
        Owner last(u"après"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            values(history), (QStringList { u"après"_s, u"copié ailleurs"_s }), 5000);

        // Putting an entry back is not recorded as a new copy.
        const ClipEntry older = history.entries().at(1);
        QVERIFY(history.restore(older));
        QTRY_COMPARE_WITH_TIMEOUT(pasteboard.text(), std::optional<QString>(older.value), 5000);
        QTest::qWait(1200);
        QCOMPARE(history.entries().first().id, older.id);
        QCOMPARE(history.entries().size(), 2);
    }
};

TAVIO_TEST(ClipboardX11Test)
#include "ClipboardX11Test.moc"
