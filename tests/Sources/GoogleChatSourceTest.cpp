/*
 * Steps the polling loop of GoogleChatSource tick by tick against an in-memory Google Chat, and
 * checks the notifications, the stored cursors, the requests made and the length of each pause.
 * FakeGoogle answers the token, list and message requests; HeldSleeper records each pause instead
 * of waiting, so a tick has ended when waitForWaits() sees its pause, and the next begins with
 * wakeNext(). Rig owns all that the source refers to and starts it on demand. Messages, cursors
 * and scripted failures must be in place before start() or be added while the loop is paused, or
 * else they race with the tick.
 */
#include "Sources/GoogleChatSource.h"
#include "Base/Defaults.h"
#include "Sources/Sleeper.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/RedirectTrap.h"
#include "support/SecretLog.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Records every pause and keeps its wake for the test.
class HeldSleeper final : public Sleeper {
public:
    // The context is held through a QPointer, as a real timer would be tied to it: once the object
    // is destroyed, its wake is dropped.
    void sleep(qint64 ms, QObject* context, std::function<void()> wake) override
    {
        waits.append(ms);
        held.append({ QPointer<QObject>(context), std::move(wake) });
    }

    // Ends the oldest pause, as its timer would.
    void wakeNext()
    {
        // The entry is taken out before it runs, because the wake can lead to a new pause that
        // appends to the same list. The list must not be empty, so a test waits for the pause
        // first.
        auto [context, wake] = held.takeFirst();
        if (context)
            wake();
    }

    // Grows for the whole test and is never shortened by a wake, so its size is the number of
    // pauses so far and its entries are their lengths in milliseconds.
    QList<qint64> waits;
    QList<QPair<QPointer<QObject>, std::function<void()>>> held;
};

const QDateTime start = TestClock::defaultStart(); // 10:00 UTC
// The start time in the form in which the source stores it: the cursor expected for a space seen
// for the first time.
const QString since = u"2025-06-02T10:00:00.000Z"_s;

// A stamp some seconds after 10:00, with a microsecond fraction as the API sends them.
QString at(int seconds)
{
    // Negative values lie before the start: at(-600) is 09:50:00.250000Z. The fraction has six
    // digits where a cursor made from the clock has three, so the two forms cannot be compared as
    // plain strings.
    return start.addSecs(seconds).toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u".250000Z"_s;
}

QString idToken(const QString& sub)
{
    return u"e30."_s
        + QString::fromLatin1(
            QJsonDocument(QJsonObject { { u"sub"_s, sub } })
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + u".c2ln"_s;
}

// The Google Chat API and token endpoint: spaces with their messages, served with the API's
// filter and paging, and scripted failing statuses.
struct FakeGoogle {
    // A space and its messages. Pages are cut from the messages in the order in which they were
    // added, so tests must add them by rising time.
    struct SpaceData {
        QJsonObject space;
        QList<QJsonObject> messages; // oldest first
    };

    HttpServer server;
    QList<SpaceData> spaces;
    // Each request takes one status off its path's list, and normal replies resume once the list
    // is empty: { 401, 401 } fails two calls and lets the third through.
    QMap<QString, QList<int>> failures; // by request path, used first
    QList<QPair<int, QByteArray>> tokenReplies; // used first; then a fresh token
    // The user named by the ID token of a fresh reply; without a value the reply has no ID token.
    std::optional<QString> idTokenSub;
    // Numbers the fresh tokens "at-1", "at-2" and so on, so the Authorization header of a request
    // tells which refresh it came from.
    int tokens = 0;

    // The handlers capture this, so the object must stay at its address while the server can call
    // them.
    FakeGoogle()
    {
        server.handle("POST", u"/token"_s, [this](const HttpServer::Request&) {
            if (!tokenReplies.isEmpty()) {
                const auto [status, body] = tokenReplies.takeFirst();
                return HttpServer::Reply::json(status, body);
            }
            QJsonObject reply { { u"access_token"_s, u"at-%1"_s.arg(++tokens) },
                { u"expires_in"_s, 3600 } };
            if (idTokenSub)
                reply.insert(u"id_token"_s, idToken(*idTokenSub));
            return HttpServer::Reply::json(200, reply);
        });
        // A path without a handler, such as the messages of a space that was not added, gets a
        // 404.
        server.setDefaultReply(HttpServer::Reply::json(404, QByteArray("{}")));
        server.handle("GET", u"/v1/spaces"_s, [this](const HttpServer::Request& request) {
            if (const auto failure = scripted(request))
                return *failure;
            QJsonArray list;
            // The list is served whole on one page, whatever page size was asked for.
            for (const SpaceData& data : spaces)
                list.append(data.space);
            return HttpServer::Reply::json(200, QJsonObject { { u"spaces"_s, list } });
        });
    }

    // Gives the next scripted failure of the request's path, or nothing if the normal reply is
    // due.
    std::optional<HttpServer::Reply> scripted(const HttpServer::Request& request)
    {
        auto found = failures.find(request.path);
        if (found == failures.end() || found->isEmpty())
            return std::nullopt;
        return HttpServer::Reply::json(found->takeFirst(), QByteArray("{\"error\":{\"code\":1}}"));
    }

    // Adds a space and the route to its messages. The display name drops the seven characters of
    // "spaces/", so "spaces/AAA" shows as "AAA". The returned reference holds until another space
    // is added, since the list may then move its elements.
    SpaceData& addSpace(const QString& name, const QString& type = u"SPACE"_s)
    {
        spaces.append({ QJsonObject { { u"name"_s, name }, { u"displayName"_s, name.mid(7) },
                            { u"spaceType"_s, type } },
            {} });
        const QString path = u"/v1/"_s + name + u"/messages"_s;
        // The handler keeps the name and looks the space up at each request, because a pointer
        // into the list could go stale.
        server.handle("GET", path, [this, name](const HttpServer::Request& request) {
            if (const auto failure = scripted(request))
                return *failure;
            return messagesPage(name, request);
        });
        return spaces.last();
    }

    SpaceData& space(const QString& name)
    {
        for (SpaceData& data : spaces)
            if (data.space.value(u"name"_s).toString() == name)
                return data;
        // An unknown name is a mistake in the test itself and ends the process, as there is no
        // element to refer to.
        qFatal("no such space");
    }

    // The message's number is its position in the space, so the first one is "messages/0".
    void addMessage(const QString& spaceName, const QString& createTime, const QString& sender,
        const QString& text = u"Salut"_s)
    {
        SpaceData& data = space(spaceName);
        data.messages.append(QJsonObject {
            { u"name"_s, spaceName + u"/messages/"_s + QString::number(data.messages.size()) },
            { u"createTime"_s, createTime },
            { u"sender"_s,
                QJsonObject { { u"name"_s, sender }, { u"displayName"_s, sender.mid(6) } } },
            { u"text"_s, text } });
        // The space's last activity follows the message added last. The source compares it with
        // the cursor to decide whether the space needs reading at all.
        data.space.insert(u"lastActiveTime"_s, createTime);
    }

    HttpServer::Reply messagesPage(const QString& name, const HttpServer::Request& request)
    {
        const QString filter = request.queryValue(u"filter"_s);
        // The filter has the form createTime > "stamp", so splitting it at the quotes leaves the
        // stamp as piece 1.
        const QString after = filter.section(u'"', 1, 1);
        const auto afterForm = GoogleChat::sortable(after);
        // Any other filter gets a 400, so a source that asked wrongly would fail visibly instead
        // of receiving all messages.
        if (!filter.startsWith(u"createTime > \""_s) || !afterForm)
            return HttpServer::Reply::json(400, QByteArray("{\"error\":\"bad filter\"}"));
        QList<QJsonObject> matching;
        // Strictly later, as the filter says: the message the cursor stands on is not served
        // again. Both stamps are brought to the sortable form first, since their fractions may
        // differ in length.
        for (const QJsonObject& message : space(name).messages)
            if (*GoogleChat::sortable(message.value(u"createTime"_s).toString()) > *afterForm)
                matching.append(message);
        // The page token is just the offset of the next message. The first request has none, and a
        // missing value converts to 0.
        const int offset = request.queryValue(u"pageToken"_s).toInt();
        const int size = request.queryValue(u"pageSize"_s).toInt();
        QJsonArray page;
        for (const QJsonObject& message : matching.mid(offset, size))
            page.append(message);
        QJsonObject reply { { u"messages"_s, page } };
        // With 2500 messages and a page size of 100, the first page carries the token "100", while
        // the page at offset 2400 reaches the end and carries none.
        if (offset + size < matching.size())
            reply.insert(u"nextPageToken"_s, QString::number(offset + size));
        return HttpServer::Reply::json(200, reply);
    }

    // Finds requests by path alone; the query is not part of the comparison.
    QList<HttpServer::Request> requestsTo(const QString& path) const
    {
        QList<HttpServer::Request> found;
        for (const HttpServer::Request& request : server.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }
};

struct Rig {
    TempEnv env;
    FakeGoogle google;
    MemorySecretStore secrets;
    Defaults defaults { env.path(u"defaults.json"_s) };
    TestClock clock;
    HeldSleeper sleeper;
    GoogleChatConfig config { .clientID = u"client.apps"_s, .clientSecret = u"s+cret"_s };
    QList<TavioNotification> received;
    bool offMainThread = false;
    // Declared last and therefore destroyed first, while the store, the defaults, the clock and
    // the sleeper it was given still exist.
    std::unique_ptr<GoogleChatSource> source;

    // The source starts out signed in. Tests of a missing sign-in remove this secret again.
    Rig() { secrets.put(u"tavio"_s, u"google"_s, "1//refresh"); }

    GoogleChatSource& make()
    {
        // The last argument stands in for a random source and yields 0.25 each time, so the waits
        // after a failure are predictable: they end in 250 milliseconds, as in 60'250.
        source = std::make_unique<GoogleChatSource>(config, secrets, defaults, clock, sleeper,
            GoogleChatSource::Endpoints {
                google.server.baseUrl(), google.server.baseUrl(), google.server.url(u"/"_s) },
            [] { return 0.25; });
        return *source;
    }

    void start()
    {
        // An existing source is kept, so a test can install one with other endpoints beforehand,
        // or start the same one again after stop().
        if (!source)
            make();
        source->start([this](const TavioNotification& n) {
            // Accumulates over all notifications: a single delivery on another thread leaves the
            // flag set.
            offMainThread |= QThread::currentThread() != qApp->thread();
            received.append(n);
        });
    }

    // Waits until the loop has paused count times in all, then lets queued notifications in.
    bool waitForWaits(int count)
    {
        // The count runs from the beginning of the test, not from the last call, so each further
        // tick needs a count higher by one.
        const bool reached = QTest::qWaitFor([&] { return sleeper.waits.size() >= count; }, 5000);
        QCoreApplication::processEvents();
        return reached;
    }

    QVariantMap cursors() const
    {
        return defaults.dictionary(u"gchat.cursors"_s).value_or(QVariantMap());
    }
};

} // namespace

class GoogleChatSourceTest : public QObject {
    Q_OBJECT
private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    // The stored refresh token, the client secret and the first two access tokens that FakeGoogle
    // hands out. init and cleanup run around each data row too.
    void init() { m_log.emplace(QList<QByteArray> { "1//refresh", "s+cret", "at-1", "at-2" }); }
    void cleanup() { m_log.reset(); }

    // Neither the access token (API) nor the refresh token and client secret (token endpoint)
    // follow a redirect to another origin.
    void tokensNeverFollowARedirectElsewhere_data()
    {
        QTest::addColumn<bool>("api"); // else the token endpoint redirects
        QTest::newRow("api") << true;
        QTest::newRow("token endpoint") << false;
    }
    void tokensNeverFollowARedirectElsewhere()
    {
        QFETCH(bool, api);
        Rig rig;
        RedirectTrap trap;
        const QUrl google = rig.google.server.baseUrl();
        const QUrl trapped = trap.origin.baseUrl();
        // Built here instead of by make(), because one of the two endpoints has to be the trap:
        // the API in the first row, the token endpoint in the second. The other one stays with the
        // fake server.
        rig.source = std::make_unique<GoogleChatSource>(rig.config, rig.secrets, rig.defaults,
            rig.clock, rig.sleeper,
            GoogleChatSource::Endpoints { google, api ? google : trapped,
                api ? trap.origin.url(u"/"_s) : rig.google.server.url(u"/"_s) },
            [] { return 0.25; });
        rig.start();
        QVERIFY(rig.waitForWaits(1));
        // With the API trapped, the refresh still goes through once at the fake server. With the
        // token endpoint trapped, the fake server sees no refresh.
        QCOMPARE(rig.google.requestsTo(u"/token"_s).size(), api ? 1 : 0);
        // The trap must have been reached, or the checks for leaks below would prove nothing.
        QVERIFY(trap.origin.requestCount() >= 1);
        for (const QByteArray& secret : { "at-1"_ba, "1//refresh"_ba, "s+cret"_ba })
            QVERIFY(!trap.leaked(secret));
        QCOMPARE(trap.other.requestCount(), 0);
    }

    // Without stored cursors a first start must not announce old messages. Both spaces get the
    // start time as their cursor, though they hold earlier messages.
    void firstStartNotifiesNothing()
    {
        Rig rig;
        rig.google.addSpace(u"spaces/AAA"_s);
        rig.google.addMessage(u"spaces/AAA"_s, at(-600), u"users/42"_s);
        // Takes back the activity time set by addMessage(), so that the source cannot tell whether
        // this space is idle and has to read it.
        rig.google.space(u"spaces/AAA"_s).space.remove(u"lastActiveTime"_s);
        rig.google.addSpace(u"spaces/BBB"_s);
        rig.google.addMessage(u"spaces/BBB"_s, at(-300), u"users/42"_s);

        rig.start();
        QVERIFY(rig.waitForWaits(1));
        QVERIFY(rig.received.isEmpty());
        QCOMPARE(
            rig.cursors(), QVariantMap({ { u"spaces/AAA"_s, since }, { u"spaces/BBB"_s, since } }));
        // A good tick is followed by the default interval of 30 seconds, with nothing added.
        QCOMPARE(rig.sleeper.waits, QList<qint64> { 30'000 });

        // The refresh: its fields, and the access token it gave on every call.
        const auto tokens = rig.google.requestsTo(u"/token"_s);
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.first().formValue(u"grant_type"_s), u"refresh_token"_s);
        QCOMPARE(tokens.first().formValue(u"refresh_token"_s), u"1//refresh"_s);
        QCOMPARE(tokens.first().formValue(u"client_id"_s), u"client.apps"_s);
        QCOMPARE(tokens.first().formValue(u"client_secret"_s), u"s+cret"_s);
        const auto list = rig.google.requestsTo(u"/v1/spaces"_s);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().queryValue(u"pageSize"_s), u"1000"_s);
        QCOMPARE(list.first().header("Authorization"), QByteArray("Bearer at-1"));

        // A space without activity time is read from the start; the idle one costs nothing.
        const auto read = rig.google.requestsTo(u"/v1/spaces/AAA/messages"_s);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().queryValue(u"filter"_s), u"createTime > \"%1\""_s.arg(since));
        QCOMPARE(read.first().queryValue(u"pageSize"_s), u"100"_s);
        // The cached access token serves the later calls too.
        QCOMPARE(read.first().header("Authorization"), QByteArray("Bearer at-1"));
        QVERIFY(rig.google.requestsTo(u"/v1/spaces/BBB/messages"_s).isEmpty());
    }

    // Follows one source over three ticks: a backlog since the stored cursors, a tick without
    // news, and one new message in a single space.
    void newMessagesNotifyOnce()
    {
        Rig rig;
        // "gchat.me" is read at the start of a tick; the refresh's ID token replaces it.
        rig.defaults.set(u"gchat.me"_s, u"users/7"_s);
        // Deliberately another user than the stored "users/7". The message from users/7 still
        // counts as the user's own in this tick, which shows that the older value was in use.
        rig.google.idTokenSub = u"8"_s;
        rig.google.addSpace(u"spaces/AAA"_s);
        rig.google.addSpace(u"spaces/DM"_s, u"DIRECT_MESSAGE"_s);
        rig.defaults.set(u"gchat.cursors"_s,
            QVariantMap({ { u"spaces/AAA"_s, at(-3600) }, { u"spaces/DM"_s, at(-3600) } }));
        rig.google.addMessage(u"spaces/AAA"_s, at(-3000), u"users/42"_s, u"un"_s);
        rig.google.addMessage(u"spaces/AAA"_s, at(-2000), u"users/43"_s, u"deux"_s);
        rig.google.addMessage(u"spaces/DM"_s, at(-1000), u"users/42"_s, u"trois"_s);
        // Own message: moves the cursor, notifies nothing.
        rig.google.addMessage(u"spaces/DM"_s, at(-500), u"users/7"_s, u"moi"_s);

        rig.start();
        QVERIFY(rig.waitForWaits(1));
        QStringList bodies;
        for (const TavioNotification& n : rig.received)
            bodies.append(n.body);
        // The spaces come in the order of the list, and the messages within a space from oldest to
        // newest.
        QCOMPARE(bodies, QStringList({ u"un"_s, u"deux"_s, u"trois"_s }));
        QVERIFY(!rig.offMainThread);
        QCOMPARE(rig.received.at(0).id, u"gchat:spaces/AAA/messages/0"_s);
        QVERIFY(rig.received.at(2).level == Level::glance);
        QCOMPARE(rig.defaults.string(u"gchat.me"_s), u"users/8"_s);
        // The cursor is the stamp of the last message read, in the API's own form, not the time of
        // the tick.
        QCOMPARE(rig.cursors().value(u"spaces/AAA"_s).toString(), at(-2000));
        QCOMPARE(rig.cursors().value(u"spaces/DM"_s).toString(), at(-500));

        // Nothing new: one list request, no token, no message request.
        rig.google.server.clearRequests();
        rig.sleeper.wakeNext();
        QVERIFY(rig.waitForWaits(2));
        // Each space's last activity now equals its cursor, so neither needs a message request,
        // and the access token of the first tick is still good.
        QCOMPARE(rig.google.server.requestCount(), 1);
        QCOMPARE(rig.google.server.lastRequest().path, u"/v1/spaces"_s);
        QCOMPARE(
            rig.google.server.lastRequest().header("Authorization"), QByteArray("Bearer at-1"));
        QCOMPARE(rig.received.size(), 3);

        // A new message in one space only.
        rig.google.addMessage(u"spaces/AAA"_s, at(10), u"users/42"_s, u"quatre"_s);
        rig.sleeper.wakeNext();
        QVERIFY(rig.waitForWaits(3));
        QCOMPARE(rig.received.size(), 4);
        QCOMPARE(rig.received.last().body, u"quatre"_s);
        // The requests were cleared before the second tick, so this covers both later ticks: the
        // idle space was not read in either.
        QVERIFY(rig.google.requestsTo(u"/v1/spaces/DM/messages"_s).isEmpty());
    }

    // A tick reads at most ten pages of one space. With 100 messages a page, 2500 messages take
    // 1000, 1000 and 500 over three ticks, without loss or repetition.
    void busySpaceIsReadOverTicks()
    {
        Rig rig;
        rig.google.addSpace(u"spaces/AAA"_s);
        rig.defaults.set(u"gchat.cursors"_s, QVariantMap({ { u"spaces/AAA"_s, at(-10'000) } }));
        for (int i = 0; i < 2500; ++i)
            rig.google.addMessage(u"spaces/AAA"_s, at(-9000 + i), u"users/42"_s);

        const QString path = u"/v1/spaces/AAA/messages"_s;
        QList<int> pages;
        QList<int> received;
        rig.start();
        for (int tick = 1; tick <= 3; ++tick) {
            QVERIFY(rig.waitForWaits(tick));
            // Both lists hold running totals, not the amount of each tick.
            pages.append(int(rig.google.requestsTo(path).size()));
            received.append(int(rig.received.size()));
            rig.sleeper.wakeNext();
        }
        QCOMPARE(pages, QList<int>({ 10, 20, 25 }));
        QCOMPARE(received, QList<int>({ 1000, 2000, 2500 }));
        // The last of the 2500 messages, one second apart, so the cursor has reached the end of
        // the backlog.
        QCOMPARE(rig.cursors().value(u"spaces/AAA"_s).toString(), at(-9000 + 2499));
        // Within a tick every page has the filter of the cursor as it was; then the page token.
        const auto requests = rig.google.requestsTo(path);
        // Requests 0 to 9 belong to the first tick. Changing the filter between them would shift
        // the offsets behind the page tokens. Request 10 opens the second tick, with the cursor on
        // message 999.
        QCOMPARE(requests.at(9).queryValue(u"filter"_s), requests.at(0).queryValue(u"filter"_s));
        QVERIFY(requests.at(0).queryValue(u"pageToken"_s).isNull());
        QCOMPARE(requests.at(1).queryValue(u"pageToken"_s), u"100"_s);
        QCOMPARE(
            requests.at(10).queryValue(u"filter"_s), u"createTime > \"%1\""_s.arg(at(-9000 + 999)));
        // Stopping at the page limit counts as a good tick: the pause is the plain interval, with
        // no back-off.
        QCOMPARE(rig.sleeper.waits.first(), 30'000);
    }

    // A space that answers 403 or 404 is passed over without spoiling the tick for the others.
    // Only spaces that are both configured and listed are read, and a name that is not a plain
    // space name is ignored even when it is both.
    void refusedSpacesAreSkipped()
    {
        Rig rig;
        rig.config.spaces = QStringList { u"spaces/AAA"_s, u"spaces/BBB"_s, u"spaces/CCC"_s,
            u"spaces/ZZZ"_s, u"spaces/../../token"_s };
        // A name from the API that would lead the request elsewhere is never read.
        rig.google.spaces.append({ QJsonObject { { u"name"_s, u"spaces/../../token"_s } }, {} });
        for (const QString& name :
            { u"spaces/AAA"_s, u"spaces/CCC"_s, u"spaces/DDD"_s, u"spaces/BBB"_s })
            rig.google.addSpace(name);
        rig.defaults.set(u"gchat.cursors"_s,
            QVariantMap({ { u"spaces/AAA"_s, at(-100) }, { u"spaces/BBB"_s, at(-100) },
                { u"spaces/CCC"_s, at(-100) } }));
        rig.google.addMessage(u"spaces/CCC"_s, at(-50), u"users/42"_s, u"lu"_s);
        rig.google.addMessage(u"spaces/DDD"_s, at(-50), u"users/42"_s, u"pas voulu"_s);
        rig.google.addMessage(u"spaces/AAA"_s, at(-50), u"users/42"_s);
        rig.google.addMessage(u"spaces/BBB"_s, at(-50), u"users/42"_s);
        // The two refusals surround a readable space in the list: AAA comes before CCC, BBB at the
        // very end, where a refusal must not become the result of the tick.
        rig.google.failures.insert(u"/v1/spaces/AAA/messages"_s, { 403 });
        rig.google.failures.insert(u"/v1/spaces/BBB/messages"_s, { 404 }); // the last space listed

        rig.start();
        QVERIFY(rig.waitForWaits(1));
        QCOMPARE(rig.sleeper.waits.first(), 30'000); // a good tick
        QCOMPARE(rig.received.size(), 1);
        QCOMPARE(rig.received.first().body, u"lu"_s);
        QVERIFY(rig.google.requestsTo(u"/v1/spaces/DDD/messages"_s).isEmpty());
        QCOMPARE(rig.google.server.requestCount(), 5); // token, list, three spaces
        // The cursors of the refused spaces stay where they were, so their messages are not
        // skipped if access returns.
        QCOMPARE(rig.cursors(),
            QVariantMap({ { u"spaces/AAA"_s, at(-100) }, { u"spaces/BBB"_s, at(-100) },
                { u"spaces/CCC"_s, at(-50) } }));
    }

    // The statuses are those of the list requests. A 401 makes the source fetch a new access token
    // and repeat the call in the same tick; a second 401 counts as a failure and leads to the
    // back-off. A 500 is no matter of the token, so no second one is fetched.
    void unauthorizedOnce_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<qint64>("wait");
        QTest::addColumn<int>("tokens");

        QTest::newRow("401 then 200") << QList<int> { 401 } << qint64(30'000) << 2;
        QTest::newRow("401 twice") << QList<int> { 401, 401 } << qint64(60'250) << 2;
        QTest::newRow("500") << QList<int> { 500 } << qint64(60'250) << 1;
    }

    void unauthorizedOnce()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(qint64, wait);
        QFETCH(int, tokens);

        Rig rig;
        rig.google.addSpace(u"spaces/AAA"_s);
        rig.google.failures.insert(u"/v1/spaces"_s, statuses);
        rig.start();
        QVERIFY(rig.waitForWaits(1));
        QCOMPARE(rig.sleeper.waits.first(), wait);
        QCOMPARE(rig.google.requestsTo(u"/token"_s).size(), tokens);
        // The last list request must carry the newest token: "at-2" after a 401, "at-1" after a
        // 500.
        QCOMPARE(rig.google.requestsTo(u"/v1/spaces"_s).last().header("Authorization"),
            "Bearer at-" + QByteArray::number(tokens));
        QVERIFY(rig.source->isPolling());
    }

    // Separates failures that end the sign-in from those that pass. The loop ends if there is no
    // refresh token or if the token endpoint answers invalid_grant; other errors, and a keyring
    // that cannot be read for now, must leave the secret in place.
    void signInEndsOrStays_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("keyring"); // "open", "locked" or "unreachable"
        QTest::addColumn<int>("tokenStatus"); // 0: a good refresh
        QTest::addColumn<QByteArray>("tokenBody");
        QTest::addColumn<bool>("ends");

        const QString open = u"open"_s;
        QTest::newRow("nothing stored") << false << open << 0 << QByteArray() << true;
        QTest::newRow("nothing stored, keyring locked")
            << false << u"locked"_s << 0 << QByteArray() << true;
        QTest::newRow("grant revoked")
            << true << open << 400
            << QByteArray("{\"error\":\"invalid_grant\",\"error_description\":\"Bad\"}") << true;
        // The status alone does not decide: a 400 with another error code than invalid_grant is
        // treated as passing.
        QTest::newRow("other 400")
            << true << open << 400 << QByteArray("{\"error\":\"invalid_request\"}") << false;
        QTest::newRow("token endpoint down") << true << open << 503 << QByteArray("{}") << false;
        QTest::newRow("locked keyring") << true << u"locked"_s << 0 << QByteArray() << false;
        QTest::newRow("keyring unreachable")
            << true << u"unreachable"_s << 0 << QByteArray() << false;
    }

    void signInEndsOrStays()
    {
        QFETCH(bool, stored);
        QFETCH(QString, keyring);
        QFETCH(int, tokenStatus);
        QFETCH(QByteArray, tokenBody);
        QFETCH(bool, ends);

        Rig rig;
        rig.google.addSpace(u"spaces/AAA"_s);
        // Done before the keyring is locked or made unreachable, while the store still takes
        // changes.
        if (!stored)
            rig.secrets.remove(u"tavio"_s, u"google"_s);
        rig.secrets.setLocked(keyring == u"locked"_s);
        rig.secrets.setReachable(keyring != u"unreachable"_s);
        if (tokenStatus)
            rig.google.tokenReplies.append({ tokenStatus, tokenBody });

        rig.start();
        // An ended loop takes no pause and makes no API call, so the end has to be seen through
        // isPolling().
        if (ends) {
            QVERIFY(QTest::qWaitFor([&] { return !rig.source->isPolling(); }, 5000));
            QVERIFY(rig.sleeper.waits.isEmpty());
            QVERIFY(rig.google.requestsTo(u"/v1/spaces"_s).isEmpty());
        } else {
            QVERIFY(rig.waitForWaits(1));
            QCOMPARE(rig.sleeper.waits.first(), 60'250); // a passing failure
            QVERIFY(rig.source->isPolling());
        }
        rig.secrets.setLocked(false);
        rig.secrets.setReachable(true);
        // The secret's presence must match the verdict: gone after an end, kept after a passing
        // failure.
        QCOMPARE(rig.secrets.read(u"tavio"_s, u"google"_s).has_value(), !ends);

        // The loop that went on retries with the secret it kept.
        if (!ends) {
            // The scripted token reply is used up and the keyring is open again, so the second
            // tick succeeds and the pause returns to 30 seconds.
            rig.sleeper.wakeNext();
            QVERIFY(rig.waitForWaits(2));
            QCOMPARE(rig.sleeper.waits.at(1), 30'000);
        }
    }

    // Each failure in a row doubles the interval, up to 600 seconds, and 250 milliseconds are
    // added on top. From 30 this gives 60, 120, 240 and 480; the next would be 960 and is cut to
    // 600. A setting of 5 is raised to 10 first, hence 20, 40 and 80.
    void backOff_data()
    {
        QTest::addColumn<std::optional<int>>("pollSeconds");
        QTest::addColumn<QList<qint64>>("waits");

        QTest::newRow("pollSeconds 5 counts as 10")
            << std::optional<int>(5) << QList<qint64> { 20'250, 40'250, 80'250 };
        QTest::newRow("default 30, capped at 600")
            << std::optional<int>()
            << QList<qint64> { 60'250, 120'250, 240'250, 480'250, 600'250, 600'250 };
        QTest::newRow("pollSeconds 45")
            << std::optional<int>(45) << QList<qint64> { 90'250, 180'250 };
    }

    void backOff()
    {
        QFETCH(std::optional<int>, pollSeconds);
        QFETCH(QList<qint64>, waits);

        Rig rig;
        rig.config.pollSeconds = pollSeconds;
        // One failing list reply for each expected wait, so that the tick after them is the first
        // good one.
        rig.google.failures.insert(u"/v1/spaces"_s, QList<int>(waits.size(), 500));
        rig.start();
        for (int i = 1; i <= waits.size(); ++i) {
            QVERIFY(rig.waitForWaits(i));
            rig.sleeper.wakeNext();
        }
        // The next tick succeeds: the base interval, and the count starts again.
        QVERIFY(rig.waitForWaits(int(waits.size()) + 1));
        QCOMPARE(rig.sleeper.waits.mid(0, waits.size()), waits);
        QCOMPARE(rig.sleeper.waits.last(), GoogleChatSource::baseInterval(rig.config) * 1000);
        // One more failure after the good tick must give the first wait again, not continue the
        // doubling.
        rig.google.failures.insert(u"/v1/spaces"_s, { 500 });
        rig.sleeper.wakeNext();
        QVERIFY(rig.waitForWaits(int(waits.size()) + 2));
        QCOMPARE(rig.sleeper.waits.last(), waits.first());
    }

    // Ends the loop while a list request is still unanswered, first with stop(), then by
    // destroying the source.
    void stopEndsTheLoop()
    {
        Rig rig;
        rig.google.server.always("GET", u"/v1/spaces"_s, HttpServer::Reply::hold());
        rig.start();
        QVERIFY(rig.google.server.waitForRequests(2)); // the token, then the held list
        rig.source->stop();
        QVERIFY(!rig.source->isPolling());
        // Leaves a stopped loop some time to show itself: another request or a pause would be
        // caught by the next two checks.
        QTest::qWait(20);
        QVERIFY(rig.sleeper.waits.isEmpty());
        QCOMPARE(rig.google.server.requestCount(), 2);

        // Dropped in the middle of a request, it ends without touching itself again.
        rig.start();
        // Only one request more: the access token from the first run is reused, so the third
        // request is the list.
        QVERIFY(rig.google.server.waitForRequests(3));
        // Announced before the source is dropped, since Qt Test fails a test whose expected
        // message does not appear.
        QTest::ignoreMessage(QtWarningMsg, "Google Chat: Le relevé de Google Chat a été arrêté.");
        rig.source.reset();
        // The held replies are let go after the source is gone; their arrival must not reach it.
        rig.google.server.release();
        QTest::qWait(20);
        QVERIFY(rig.sleeper.waits.isEmpty());
    }

    // Two sources share the store, the defaults and the sleeper, as after a second sign-in.
    // Starting the second must stop the first, or each message would be announced twice.
    void onePollerAtATime()
    {
        Rig rig;
        rig.google.addSpace(u"spaces/AAA"_s);
        rig.defaults.set(u"gchat.cursors"_s, QVariantMap({ { u"spaces/AAA"_s, at(-100) } }));
        rig.google.addMessage(u"spaces/AAA"_s, at(-50), u"users/42"_s);
        rig.start();
        QVERIFY(rig.waitForWaits(1));
        QCOMPARE(rig.received.size(), 1);

        // A second sign-in's source: the first stops, and only the new one polls.
        GoogleChatSource second(rig.config, rig.secrets, rig.defaults, rig.clock, rig.sleeper,
            GoogleChatSource::Endpoints { rig.google.server.baseUrl(), rig.google.server.baseUrl(),
                rig.google.server.url(u"/"_s) },
            [] { return 0.25; });
        QList<TavioNotification> secondReceived;
        second.start([&](const TavioNotification& n) { secondReceived.append(n); });
        QVERIFY(!rig.source->isPolling());
        QVERIFY(second.isPolling());
        // The sleeper counts the pauses of both sources, so the second source's first pause is
        // number 2. Its first tick announces nothing, because it reads the cursor the first source
        // stored.
        QVERIFY(rig.waitForWaits(2));

        rig.google.addMessage(u"spaces/AAA"_s, at(10), u"users/42"_s);
        const int before = rig.google.server.requestCount();
        // The first source still exists, so its wake is really called; being stopped, it must not
        // send a request.
        rig.sleeper.wakeNext(); // the first source's pause: nothing happens
        QTest::qWait(20);
        QCOMPARE(rig.google.server.requestCount(), before);
        rig.sleeper.wakeNext(); // the second's
        QVERIFY(rig.waitForWaits(3));
        // The new message went to the second source alone; the first still has just the one from
        // its own tick.
        QCOMPARE(rig.received.size(), 1);
        QCOMPARE(secondReceived.size(), 1);
        QCOMPARE(secondReceived.first().date, GoogleChat::date(at(10)));
    }
};

TAVIO_TEST(GoogleChatSourceTest)
#include "GoogleChatSourceTest.moc"
