#include "Time/SessionStore.h"
#include "Base/Failure.h"
#include "Time/Tracker.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime(QDate(2026, 1, 5), QTime(14, 3), QTimeZone::utc());

Session session(int minute, const QString& name = {}, bool sent = false)
{
    Session s(
        base.addSecs(minute * 60), name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    s.end = s.start.addSecs(120);
    s.segments.append(
        Segment { u"Xcode"_s, u"main.swift"_s, std::nullopt, s.start, s.start.addSecs(90) });
    if (sent)
        s.sentToRuddo = true;
    return s;
}

QStringList names(const QList<Session>& sessions)
{
    QStringList out;
    for (const Session& s : sessions)
        out.append(s.label());
    return out;
}

QString fixture(const QString& name)
{
    return QStringLiteral(TIME_FIXTURES "/") + name;
}

} // namespace

class SessionStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshFolder()
    {
        TempEnv env;
        const SessionStore store = SessionStore::standard();
        QCOMPARE(store.path(), env.support() + u"/Tavio/sessions.json"_s);
        QCOMPARE(store.loadAll().size(), 0);
        QVERIFY(!QFileInfo::exists(env.support() + u"/Tavio"_s));

        store.append(session(0));
        const QList<Session> back = store.loadAll();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].segments, session(0).segments);
        QCOMPARE(TestFiles::mode(store.path()), 0600);
        // Written without the absent keys, one key a line.
        const QJsonObject written
            = QJsonDocument::fromJson(TestFiles::contents(store.path())).array()[0].toObject();
        QCOMPARE(written.keys(), (QStringList { u"end"_s, u"segments"_s, u"start"_s }));
        QVERIFY(TestFiles::contents(store.path())
                    .contains("\n    \"start\": \"2026-01-05T14:03:00Z\""));
    }

    void appendKeepsOrder()
    {
        TempEnv env;
        const SessionStore store(env.path(u"deep/er/sessions.json"_s));
        for (const QString& name : { u"a"_s, u"b"_s, u"c"_s })
            store.append(session(int(name[0].unicode()), name));
        QCOMPARE(names(store.loadAll()), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
    }

    void invalidFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QFile truncated(fixture(u"sessions-truncated.json"_s));
        QVERIFY(truncated.open(QIODevice::ReadOnly));
        QTest::newRow("truncated JSON") << truncated.readAll();
        QTest::newRow("segments missing") << QByteArray("[{\"start\": \"2026-01-05T09:00:00Z\"}]");
        QTest::newRow("fractional date")
            << QByteArray("[{\"start\": \"2026-01-05T09:00:00.5Z\", \"segments\": []}]");
        QTest::newRow("an object") << QByteArray("{}");
    }

    void invalidFileIsNeverOverwritten()
    {
        QFETCH(QByteArray, bytes);
        TempEnv env;
        const SessionStore store(env.path(u"sessions.json"_s));
        TestFiles::put(store.path(), bytes);

        QVERIFY_THROWS_EXCEPTION(Failure, store.loadAll());
        QString shown;
        try {
            store.append(session(0));
        } catch (const Failure& failure) {
            shown = SessionStore::appendFailureText(failure);
        }
        QVERIFY2(shown.startsWith(u"Session non enregistrée : sessions.json est illisible ("_s),
            qPrintable(shown));
        QVERIFY_THROWS_EXCEPTION(Failure, store.replace(base, std::nullopt));
        QVERIFY_THROWS_EXCEPTION(Failure, store.save({ session(0) }));
        QCOMPARE(TestFiles::contents(store.path()), bytes);
    }

    void unreadableFileIsAFailure()
    {
        TempEnv env;
        const QString path = env.path(u"sessions.json"_s);
        QVERIFY(QDir().mkpath(path));
        const SessionStore store(path);
        QVERIFY_THROWS_EXCEPTION(Failure, store.loadAll());
        QVERIFY_THROWS_EXCEPTION(Failure, store.append(session(0)));
        QVERIFY(QFileInfo(path).isDir());
    }

    void fractionsOfASecondAreDropped()
    {
        TempEnv env;
        const SessionStore store(env.path(u"sessions.json"_s));
        Session s(base.addMSecs(750));
        store.append(s);
        QCOMPARE(store.loadAll()[0].start, base);
        QVERIFY(TestFiles::contents(store.path()).contains("\"2026-01-05T14:03:00Z\""));
    }

    void justStoppedSessionIsFoundAgain()
    {
        TempEnv env;
        const SessionStore store(env.path(u"sessions.json"_s));
        Tracker tracker;
        tracker.start(u"Xcode"_s, {}, {}, u"Revue"_s, {}, {}, base.addMSecs(750));
        const Session stopped = *tracker.stop(base.addMSecs(95'300));
        store.append(stopped);
        QCOMPARE(store.loadAll()[0].segments, stopped.segments);

        Session renamed = stopped;
        renamed.set(u"Revue finale"_s, std::nullopt);
        QVERIFY(store.replace(stopped.start, renamed));
        QCOMPARE(names(store.loadAll()), QStringList { u"Revue finale"_s });
    }

    void replace()
    {
        TempEnv env;
        const SessionStore store(env.path(u"sessions.json"_s));
        store.save({ session(0, u"a"_s), session(10, u"b"_s), session(0, u"c"_s),
            session(20, u"sent"_s, true) });
        const QByteArray before = TestFiles::contents(store.path());
        const QDateTime modified = QFileInfo(store.path()).lastModified();

        QVERIFY(!store.replace(base.addSecs(5), std::nullopt));
        QVERIFY(!store.replace(base.addSecs(20 * 60), session(20, u"edit"_s)));
        QVERIFY(!store.replace(base.addSecs(20 * 60), std::nullopt));
        QCOMPARE(TestFiles::contents(store.path()), before);
        QCOMPARE(QFileInfo(store.path()).lastModified(), modified);

        QVERIFY(store.replace(base, session(0, u"A"_s)));
        QCOMPARE(names(store.loadAll()), (QStringList { u"A"_s, u"b"_s, u"c"_s, u"sent"_s }));
        QVERIFY(store.replace(base, std::nullopt));
        QCOMPARE(names(store.loadAll()), (QStringList { u"b"_s, u"c"_s, u"sent"_s }));
    }
};

TAVIO_TEST(SessionStoreTest)
#include "SessionStoreTest.moc"
