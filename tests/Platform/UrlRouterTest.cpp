// One instance per user: starts of a small stand-in program hand their links to the first, and
// the instance's socket takes only this user's bounded "tavio:" links.
#include "Platform/UrlRouter.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every message logged while it lives.
class LogCapture {
public:
    // The message handler is a plain function pointer, so its lambda can capture nothing and the
    // lines have to be static. They outlive each capture, hence the clear, and two captures alive
    // at once would share one list.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines += text; });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A start of the stand-in program.
std::unique_ptr<QProcess> start(const QStringList& links)
{
    // Returns without waiting for the program to run. Destroying a QProcess kills a program that
    // is still running, so a test that fails early leaves none behind.
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(URL_ROUTER_HELPER), links);
    return process;
}

// Looks at the buffer before waiting, because waitForReadyRead reports only new data and the line
// may already have been read in. Gives false when nothing comes for 10 seconds or when the first
// line is another one.
bool waitListening(QProcess& instance)
{
    while (!instance.canReadLine())
        if (!instance.waitForReadyRead(10000))
            return false;
    return instance.readLine() == "listening\n";
}

// Gives fewer lines than asked when 5 seconds pass in silence, and more when extra ones are
// already buffered, so comparing the result with a list also catches a surplus.
QStringList linesOf(QProcess& instance, int count)
{
    QStringList lines;
    while (lines.size() < count) {
        if (!instance.canReadLine() && !instance.waitForReadyRead(5000))
            break;
        while (instance.canReadLine())
            lines.append(QString::fromUtf8(instance.readLine().trimmed()));
    }
    return lines;
}

// lstat does not follow a symbolic link, so a link is reported as a link and not as its target. A
// missing path gives 0, which is no file type and fails S_ISSOCK.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

class UrlRouterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempEnv> m_env;
    QString m_runtime;

    // Sends raw lines to the router and gives its answer.
    QByteArray send(const QString& path, const QByteArray& bytes)
    {
        QLocalSocket client;
        client.connectToServer(path);
        if (!client.waitForConnected(2000))
            return "no connection";
        client.write(bytes);
        QByteArray reply;
        (void)QTest::qWaitFor(
            [&] {
                reply += client.readAll();
                // The router under test lives in this same thread, so it can answer only while the
                // event loop runs, as it does inside qWaitFor. The wait also ends when the router
                // hangs up, and the reply may then be empty.
                return reply.contains('\n') || client.state() == QLocalSocket::UnconnectedState;
            },
            5000);
        return reply;
    }

private Q_SLOTS:
    void init()
    {
        // A runtime folder of its own: instances of other tests may run beside it.
        m_env = std::make_unique<TempEnv>();
        m_runtime = m_env->path(u"runtime"_s);
        QVERIFY(QDir().mkpath(m_runtime));
        // Only the owner may enter: a folder open to others is passed over for the fallback, as a
        // row of socketInAPrivateFolder shows, and the tests would then run on another path than
        // intended.
        QVERIFY(QFile::setPermissions(
            m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_env->setVariable("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        // The fallback folder goes under the temporary folder, so this keeps it inside the test's
        // own tree and out of the real one.
        m_env->setVariable("TMPDIR", QFile::encodeName(m_env->path(u"tmp"_s)));
        QVERIFY(QDir().mkpath(m_env->path(u"tmp"_s)));
    }

    void cleanup() { m_env.reset(); }

    void socketInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // "" unsets it
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("the runtime folder") << u"runtime"_s << 0700 << true;
        QTest::newRow("unset: a folder of this user") << QString() << 0 << false;
        QTest::newRow("a runtime folder others can enter") << u"open"_s << 0755 << false;
    }

    void socketInAPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(int, mode);
        QFETCH(bool, inRuntime);
        if (runtime.isEmpty()) {
            m_env->unsetVariable("XDG_RUNTIME_DIR");
        } else {
            const QString folder = m_env->path(runtime);
            QVERIFY(QDir().mkpath(folder));
            // Sets the mode explicitly, since what mkpath gives depends on the umask.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
            m_env->setVariable("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        }
        const QString path = UrlRouter::socketPath();
        const QString expected = inRuntime
            ? m_env->path(runtime)
            : m_env->path(u"tmp/tavio-"_s + QString::number(::geteuid()));
        QCOMPARE(QFileInfo(path).absolutePath(), expected);
        // The test creates the tmp folder but not the tavio-<uid> one in it, so for the two
        // fallback rows this also checks that socketPath made the folder, and made it private.
        QCOMPARE(modeOf(expected) & 0777, mode_t(0700));

        UrlRouter router(path, nullptr);
        QVERIFY(router.listen());
        QVERIFY(router.isListening());
        QVERIFY(S_ISSOCK(modeOf(path)));
        // The mask 077 keeps the bits of group and others; none may be set on the socket itself.
        QCOMPARE(modeOf(path) & 077, mode_t(0));
    }

    void fallbackFolderOfAnotherKindIsRefused()
    {
        // A symbolic link planted where the fallback folder goes is never followed.
        m_env->unsetVariable("XDG_RUNTIME_DIR");
        // The link leads to a folder of this user with mode 0700, which would pass if it were
        // followed. Being a link is thus the one reason left to refuse it.
        QVERIFY(
            QFile::link(m_runtime, m_env->path(u"tmp/tavio-"_s + QString::number(::geteuid()))));
        QCOMPARE(UrlRouter::socketPath(), QString());
        UrlRouter router(QString(), nullptr);
        // listen() gives true though there is no socket: false is what makes a start hand its
        // links over and exit, as the helper does, and here there is nobody to hand them to.
        QVERIFY(router.listen()); // runs alone
        QVERIFY(!router.isListening());
        QVERIFY(!UrlRouter::handOver({ u"tavio://update"_s }));
    }

    void laterStartsHandTheirLinksOver()
    {
        auto instance = start({});
        // Without this wait a later start could take the socket first and become the instance
        // itself.
        QVERIFY(waitListening(*instance));

        const QStringList first { u"tavio://update"_s, u"tavio://open?ref=vun:note/42"_s };
        const QStringList second { u"tavio://pair?hub=https://orbeline.vun.fr/&code=123456"_s };
        // Each start has ended before the next begins, which fixes the order in which the three
        // links reach the first instance.
        for (const QStringList& links : { first, second }) {
            auto later = start(links);
            QVERIFY(later->waitForFinished(10000));
            QCOMPARE(later->exitStatus(), QProcess::NormalExit);
            QCOMPARE(later->exitCode(), 0);
        }
        QCOMPARE(linesOf(*instance, 3), first + second);

        // A start with no link hands over nothing, and still ends at once.
        auto bare = start({});
        QVERIFY(bare->waitForFinished(10000));
        QCOMPARE(bare->exitCode(), 0);

        // The helper reads end of file on its standard input and quits its loop, the orderly end
        // that the socket check below depends on.
        instance->closeWriteChannel();
        QVERIFY(instance->waitForFinished(10000));
        QCOMPARE(instance->exitCode(), 0);
        // A clean quit takes its socket along.
        QVERIFY(!QFile::exists(UrlRouter::socketPath()));
    }

    void killedInstanceIsReplaced()
    {
        auto killed = start({});
        QVERIFY(waitListening(*killed));
        ::kill(pid_t(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished(10000));
        // SIGKILL leaves the program no chance to clean up, so its socket file is still there with
        // nobody behind it. A hand-over must fail on it, and the next start must take its place.
        QVERIFY(S_ISSOCK(modeOf(UrlRouter::socketPath())));
        QVERIFY(!UrlRouter::handOver({ u"tavio://update"_s }, 500));

        auto next = start({});
        QVERIFY(waitListening(*next));
        auto later = start({ u"tavio://update"_s });
        QVERIFY(later->waitForFinished(10000));
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(linesOf(*next, 1), QStringList { u"tavio://update"_s });
        next->closeWriteChannel();
        QVERIFY(next->waitForFinished(10000));
    }

    void onlyBoundedTavioLinksPass_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QStringList>("received");
        // The prefix has 17 bytes, so this link is 17 bytes over the limit.
        const QByteArray longLink = "tavio://open?ref=" + QByteArray(UrlRouter::maxLinkBytes, 'a');
        // In this row and the next two the last link is a good one, so receiving it shows that a
        // refused line is skipped without ending the connection. Each batch closes with an empty
        // line.
        QTest::newRow("other schemes") << QByteArray("https://example.org/secret\nfile:///etc/"
                                                     "passwd\ntavio://update\n\n")
                                       << QStringList { u"tavio://update"_s };
        QTest::newRow("not a link")
            << QByteArray("tavio://pair?code=1 2\nnothing at all\ntavio://update\n\n")
            << QStringList { u"tavio://update"_s };
        QTest::newRow("too long") << longLink + "\ntavio://update\n\n"
                                  << QStringList { u"tavio://update"_s };
        QByteArray many;
        QStringList first;
        // Sends six links more than a connection may carry; just the first maxLinksPerConnection
        // are expected, in order.
        for (int i = 0; i < UrlRouter::maxLinksPerConnection + 6; ++i) {
            many += "tavio://update?n=" + QByteArray::number(i) + '\n';
            if (i < UrlRouter::maxLinksPerConnection)
                first.append(u"tavio://update?n="_s + QString::number(i));
        }
        QTest::newRow("too many") << many + '\n' << first;
    }

    void onlyBoundedTavioLinksPass()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, received);
        UrlRouter router(UrlRouter::socketPath(), nullptr);
        QVERIFY(router.listen());
        QSignalSpy links(&router, &UrlRouter::linkReceived);
        LogCapture log;
        // The answer is "ok" in each row, even though some lines were dropped: the sender is not
        // told which.
        QCOMPARE(send(UrlRouter::socketPath(), sent), QByteArray("ok\n"));
        QStringList got;
        for (const QList<QVariant>& link : links)
            got.append(link.first().toUrl().toString(QUrl::FullyEncoded));
        // Nothing waits between the answer and this check, so the links must have been signalled
        // by the time the answer is in.
        QCOMPARE(got, received);
        // Dropped links are logged without their content.
        QVERIFY(!log.lines().isEmpty());
        // The words looked for come from the refused lines of the table: "example" and "passwd"
        // from the other schemes, "code" from the broken link, "aaaa" from the long one.
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(u"example"_s) && !line.contains(u"passwd"_s)
                    && !line.contains(u"code"_s) && !line.contains(u"aaaa"_s),
                qPrintable(line));
    }

    void aLineWithoutEndIsDroppedAsItComes()
    {
        // An over-long line sent in pieces is dropped whole, and what follows it still counts.
        UrlRouter router(UrlRouter::socketPath(), nullptr);
        QVERIFY(router.listen());
        QSignalSpy links(&router, &UrlRouter::linkReceived);
        QLocalSocket client;
        client.connectToServer(UrlRouter::socketPath());
        QVERIFY(client.waitForConnected(2000));
        // Already 8 bytes over the limit, with no line end yet. The flush and the pause let the
        // router read this piece by itself before the rest arrives.
        client.write("tavio://" + QByteArray(UrlRouter::maxLinkBytes, 'a'));
        client.flush();
        QTest::qWait(100);
        // These bytes still belong to the refused line, up to the line end; the link after it must
        // be taken as a line of its own.
        client.write(QByteArray(UrlRouter::maxLinkBytes, 'a') + "\ntavio://update\n\n");
        QByteArray reply;
        // The macro evaluates this expression repeatedly. That does no harm, as each readAll adds
        // just the bytes that are new.
        QTRY_VERIFY((reply += client.readAll()).contains('\n'));
        QCOMPARE(reply, QByteArray("ok\n"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().first().toUrl(), QUrl(u"tavio://update"_s));
    }

    void noInstanceNoHandOver()
    {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!UrlRouter::handOver({ u"tavio://update"_s }));
        // With no socket to connect to, the failure has to come quickly, since an ordinary first
        // start goes through the same call.
        QVERIFY(timer.elapsed() < 2000);
    }

    void peerCredentials()
    {
        int pair[2];
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
        // Both ends of the pair were made by this process, so the peer's user is the effective
        // user, and the next uid up must not match.
        QVERIFY(UrlRouter::isPeerOf(pair[0], ::geteuid()));
        QVERIFY(!UrlRouter::isPeerOf(pair[0], ::geteuid() + 1));
        ::close(pair[0]);
        ::close(pair[1]);
        // Not a socket at all.
        int pipe[2];
        QVERIFY(::pipe(pipe) == 0);
        // A pipe has no peer credentials to ask for, and -1 is no descriptor: when the peer cannot
        // be established the answer is no.
        QVERIFY(!UrlRouter::isPeerOf(pipe[0], ::geteuid()));
        ::close(pipe[0]);
        ::close(pipe[1]);
        QVERIFY(!UrlRouter::isPeerOf(-1, ::geteuid()));
    }
};

TAVIO_TEST(UrlRouterTest)
#include "UrlRouterTest.moc"
