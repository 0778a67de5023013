/*
 * Polls Google Chat in a coroutine loop and runs the browser sign-in that gives the loop its
 * refresh token. start() launches run(), which alternates tick() and sleep(); tick() lists the
 * spaces and reads the messages past each cursor through get(), which takes its access token from
 * token(). stop() raises m_run, aborts open replies and cuts the pause; the coroutines notice by
 * comparing the number they were given with m_run. signIn() is static and works without a loop:
 * the two meet in the secret store, "gchat.me" and postToken().
 */
#include "Sources/GoogleChatSource.h"

#include "Base/BuildSettings.h"
#include "Base/Json.h"
#include "Base/SecretStore.h"
#include "Hub/Secrets.h"
#include "Net/HttpExchange.h"
#include "Sources/Loopback.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcGoogleChat, "fr.vun.tavio.gchat")

namespace {

// SecretStore::read() takes the service first, Secrets::write() and remove() take the account
// first. Both are plain strings, so a swap would compile and miss the item.
const QString service = u"tavio"_s;
const QString account = u"google"_s;
// Maps a space's name to the creation time of the last message read there.
const QString cursorsKey = u"gchat.cursors"_s;
// Holds "users/<sub>", written by signIn() and token(); tick() passes it on so that the user's own
// messages give no notification.
const QString meKey = u"gchat.me"_s;

// The loop was stopped while a request or a pause was under way.
class Cancelled final : public Failure {
public:
    // As a Failure it reaches run()'s general handler; the outdated run number then makes sleep()
    // return at once and ends the loop.
    QString description() const override { return u"Le relevé de Google Chat a été arrêté."_s; }
};

MessageFailure undecodable()
{
    return MessageFailure(u"La réponse de Google est illisible."_s);
}

// The one source allowed to poll, so that two loops never emit twice or race on the cursors.
QPointer<GoogleChatSource>& activeSource()
{
    static QPointer<GoogleChatSource> source;
    return source;
}

// A coroutine may be resumed from inside the reply's own finished signal, where a plain delete
// would destroy the sender in mid-emission.
struct LaterDelete {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using Reply = std::unique_ptr<QNetworkReply, LaterDelete>;

// 0 means that no HTTP status came at all, for instance after an abort or a lost connection.
int statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Joins name=value pairs in the given order: ("a", "1+1") and ("b", "x y") give "a=1%2B1&b=x%20y".
// Encoding each part first keeps a "&" or "=" inside a value from splitting it.
QString queryText(const QList<QPair<QString, QString>>& items)
{
    QStringList pairs;
    for (const auto& [name, value] : items)
        pairs.append(encoded(name) + u'=' + encoded(value));
    return pairs.join(u'&');
}

QUrl appended(const QUrl& base, const QString& path)
{
    return QUrl(base.toString(QUrl::StripTrailingSlash) + path);
}

bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Space names from the API become request paths: nothing but "spaces/" and a plain id.
bool plainSpaceName(const QString& name)
{
    static const QRegularExpression pattern(u"^spaces/[A-Za-z0-9_-]+$"_s);
    return pattern.match(name).hasMatch();
}

} // namespace

GoogleChatSource::Endpoints GoogleChatSource::Endpoints::google()
{
    return { QUrl(QString::fromUtf8(BuildSettings::googleAuthURL)),
        QUrl(QString::fromUtf8(BuildSettings::googleTokenURL)),
        QUrl(QString::fromUtf8(BuildSettings::googleChatAPIURL)) };
}

QUrl GoogleChatSource::Endpoints::authorizationURL() const
{
    return appended(authorization, u"/o/oauth2/v2/auth"_s);
}

QUrl GoogleChatSource::Endpoints::tokenURL() const
{
    return appended(token, u"/token"_s);
}

std::optional<GoogleChatSource::TokenResponse> GoogleChatSource::TokenResponse::fromJson(
    const QJsonValue& value)
{
    // For anything but an object toObject() gives an empty one, so the key can be looked up before
    // isObject() is tested.
    const QJsonObject object = value.toObject();
    const QJsonValue access = object.value(u"access_token"_s);
    if (!value.isObject() || !access.isString())
        return std::nullopt;
    TokenResponse response { .access_token = access.toString() };
    // The three optional fields may be absent, but one that cannot be read rejects the whole
    // reply.
    if (!JsonRead::optional(object, u"expires_in"_s, response.expires_in, JsonRead::integer)
        || !JsonRead::optional(object, u"refresh_token"_s, response.refresh_token, JsonRead::string)
        || !JsonRead::optional(object, u"id_token"_s, response.id_token, JsonRead::string))
        return std::nullopt;
    return response;
}

// token() looks for "invalid_grant" in this shortened body, so the 300-byte limit also bounds what
// it can recognise.
GoogleChatSource::ChatError GoogleChatSource::ChatError::http(
    int status, const QByteArray& body, const QString& detail)
{
    ChatError error(Kind::http);
    error.m_status = status;
    // fromUtf8 puts U+FFFD in place of invalid sequences.
    error.m_body = QString::fromUtf8(body.left(300));
    error.m_text = detail;
    return error;
}

GoogleChatSource::ChatError GoogleChatSource::ChatError::badRedirect(const QString& text)
{
    ChatError error(Kind::badRedirect);
    error.m_text = text;
    return error;
}

GoogleChatSource::ChatError GoogleChatSource::ChatError::signedOut()
{
    return ChatError(Kind::signedOut);
}

QString GoogleChatSource::ChatError::description() const
{
    switch (m_kind) {
    case Kind::http: {
        if (m_status == 0)
            return m_text.isEmpty() ? u"Google est injoignable."_s
                                    : u"Google est injoignable (%1)."_s.arg(m_text);
        // Line breaks are folded so that the message stays on one line. The body is inserted last,
        // because a "%1" inside it would be taken for a place marker by a later arg().
        const QString body = m_body.simplified();
        return body.isEmpty()
            ? u"Google a répondu par le statut HTTP %1."_s.arg(m_status)
            : u"Google a répondu par le statut HTTP %1 : %2"_s.arg(m_status).arg(body);
    }
    case Kind::badRedirect:
        // This text doubles as a marker: signIn() passes the same words, and the two must stay
        // identical.
        if (m_text == u"no refresh token"_s)
            return u"Google n’a pas donné de jeton de renouvellement."_s;
        // The listener's own words for what came back to it.
        return LoopbackFailure(LoopbackFailure::Kind::badRedirect, m_text).description();
    case Kind::signedOut:
        return u"Google Chat n’est pas connecté, ou l’accès a été retiré."_s;
    }
    return {};
}

// Parks the loop's coroutine in m_sleeping until wake() resumes it. When wake() has already run,
// await_ready() is true and the coroutine goes on without suspending.
struct GoogleChatSource::SleepAwaiter {
    GoogleChatSource* source;
    bool await_ready() const noexcept { return source->m_woken; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { source->m_sleeping = handle; }
    void await_resume() const noexcept { }
};

// The secret store, defaults, clock and sleeper are held by reference and must outlive the source.
// Nothing is polled before start().
GoogleChatSource::GoogleChatSource(GoogleChatConfig config, SecretStore& secrets,
    Defaults& defaults, Clock& clock, Sleeper& sleeper, Endpoints endpoints, Random random,
    QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_secrets(secrets)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_sleeper(sleeper)
    , m_endpoints(std::move(endpoints))
    , m_random(std::move(random))
{
}

GoogleChatSource::~GoogleChatSource()
{
    // Has to happen while the members still exist, since the coroutines it resumes read m_run on
    // their way out.
    stop();
}

QString GoogleChatSource::name() const
{
    return u"Google Chat"_s;
}

// Without a setting 30 seconds; a setting of 5 is raised to 10, one of 60 stays 60.
qint64 GoogleChatSource::baseInterval(const GoogleChatConfig& config)
{
    return config.pollSeconds ? std::max(10, *config.pollSeconds) : 30;
}

void GoogleChatSource::start(EmitFn emitFn)
{
    QPointer<GoogleChatSource>& active = activeSource();
    if (active && active != this)
        active->stop();
    // Comes before the assignments below, because stop() clears m_emit, m_polling and the active
    // source. It also raises m_run, which gives the new loop its own number.
    stop();
    active = this;
    m_emit = std::move(emitFn);
    // Set before run() is called: without a stored refresh token the loop can end inside that call
    // and set the flag back to false, which a later assignment would overwrite.
    m_polling = true;
    // Runs until its first request, then on its own; the task frees itself when the loop ends.
    auto task = run(m_run);
    Q_UNUSED(task);
}

void GoogleChatSource::stop()
{
    // Raised first, because abort() and wake() below resume coroutines right away, and those must
    // already find their number outdated.
    ++m_run;
    m_polling = false;
    m_emit = nullptr;
    if (activeSource() == this)
        activeSource() = nullptr;
    // Each ends the loop at once: an aborted reply or a cut pause resumes it, cancelled.
    QList<QPointer<QNetworkReply>> replies;
    // abort() runs coroutine code in the middle of the loop below, so it walks a copied list whose
    // QPointers turn null if a reply goes away meanwhile.
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>())
        replies.append(reply);
    for (const QPointer<QNetworkReply>& reply : replies)
        if (reply && reply->isRunning())
            reply->abort();
    wake();
}

// Called after waits, before their results are used. Comparing numbers rather than testing
// m_polling also catches a loop that waited through a stop() and a new start().
void GoogleChatSource::checkRunning(quint64 run) const
{
    if (run != m_run)
        throw Cancelled();
}

QCoro::Task<> GoogleChatSource::sleep(qint64 ms, quint64 run)
{
    // A stop during the preceding tick has already spent its wake(); without this test the old
    // loop would sit out the full delay.
    if (run != m_run)
        co_return;
    // Cleared before the callback is handed over, so that a wake() arriving before the suspension
    // is not lost.
    m_woken = false;
    m_sleeper.sleep(ms, this, [this, run] {
        // A timer left over from an earlier run must not cut short the pause of the present one.
        if (run == m_run)
            wake();
    });
    co_await SleepAwaiter { this };
}

void GoogleChatSource::wake()
{
    m_woken = true;
    // The handle is taken out before resuming: the resumed loop may sleep again and store a new
    // one, and a second wake() must not resume the old one twice.
    if (const auto sleeping = std::exchange(m_sleeping, {}))
        sleeping.resume();
}

QCoro::Task<> GoogleChatSource::run(quint64 run)
{
    const qint64 base = baseInterval(m_config);
    // Fixed once per loop: a space without a stored cursor is read from this moment on, so its
    // older messages are not notified.
    const QString since = GoogleChat::timestamp(m_clock.now());
    int failures = 0;
    while (run == m_run) {
        // co_await is not allowed inside a catch handler, so the handlers just record the outcome
        // and the pause follows after them.
        std::optional<QString> failure;
        bool signedOut = false;
        try {
            co_await tick(since, run);
        } catch (const ChatError& error) {
            // ChatError derives from Failure, so its handler has to stand before the general one.
            signedOut = error.kind() == ChatError::Kind::signedOut;
            failure = error.description();
        } catch (const Failure& error) {
            failure = error.description();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Retrying cannot help without a usable grant, so the loop ends here instead of backing
        // off. The stored token is removed, and a failure to remove it is merely logged.
        if (signedOut) {
            qCWarning(lcGoogleChat, "Google Chat: not signed in or grant revoked; stopping");
            try {
                Secrets(m_secrets).remove(account, service);
            } catch (const SecretStoreFailure& error) {
                qCWarning(lcGoogleChat, "Google Chat: refresh token not removed: %s",
                    qUtf8Printable(error.description()));
            }
            // If another run has begun meanwhile, the flag belongs to that one.
            if (run == m_run)
                m_polling = false;
            co_return;
        }
        qint64 delayMs = base * 1000;
        if (failure) {
            qCWarning(lcGoogleChat, "Google Chat: %s", qUtf8Printable(*failure));
            // Counts failures in a row; one good tick sets it back to 0. With a base of 30 s the
            // waits are 60, 120, 240, 480 and then 600 s, the cap.
            const int k = failures + 1;
            const double seconds
                = std::min(double(base) * std::pow(2.0, k), double(maxDelaySeconds));
            // Up to one second is added at random, after the cap: 60 s with a fraction of 0.25
            // gives 60250 ms.
            const double fraction
                = m_random ? m_random() : QRandomGenerator::global()->generateDouble();
            delayMs = std::llround((seconds + fraction) * 1000);
            failures = k;
        } else {
            failures = 0;
        }
        co_await sleep(delayMs, run);
    }
}

QVariantMap GoogleChatSource::readCursors() const
{
    const QVariantMap stored = m_defaults.dictionary(cursorsKey).value_or(QVariantMap());
    // One value that is not a string discards the whole map; the spaces then start again from the
    // loop's start time.
    for (const QVariant& value : stored)
        if (value.typeId() != QMetaType::QString)
            return {};
    return stored;
}

void GoogleChatSource::schedule(const TavioNotification& notification)
{
    // m_emit is empty once stop() has run. A call already queued holds its own copy of the
    // function, so clearing m_emit does not affect it.
    if (!m_emit)
        return;
    // One queued call per message keeps their order on the main thread.
    QMetaObject::invokeMethod(
        this, [emitFn = m_emit, notification] { emitFn(notification); }, Qt::QueuedConnection);
}

QCoro::Task<> GoogleChatSource::tick(QString since, quint64 run)
{
    QVariantMap cursors = readCursors();
    const std::optional<QString> me = m_defaults.string(meKey);
    // Unset means that all spaces are read, whereas a configured but empty list means none.
    std::optional<QSet<QString>> wanted;
    if (m_config.spaces)
        wanted = QSet<QString>(m_config.spaces->begin(), m_config.spaces->end());

    const QList<GoogleChat::Space> spaces = co_await listSpaces(run);
    for (const GoogleChat::Space& space : spaces) {
        if (wanted && !wanted->contains(space.name))
            continue;
        checkRunning(run);
        if (!plainSpaceName(space.name))
            continue;
        const QString cursor = cursors.value(space.name, since).toString();
        // Stored even if no message is read, so that a space seen for the first time keeps this
        // starting point in later ticks and after a restart.
        cursors.insert(space.name, cursor);

        // Saves a request when nothing happened since the cursor. The raw stamps would not compare
        // properly: "30Z" sorts after "30.5Z" as text, while the padded "30.000000000Z" and
        // "30.500000000Z" are in time order. If either cannot be read, the space is queried.
        if (space.lastActiveTime) {
            const auto active = GoogleChat::sortable(*space.lastActiveTime);
            const auto seen = GoogleChat::sortable(cursor);
            if (active && seen && *seen >= *active)
                continue;
        }

        // Built once from the cursor as it was before the first page: a page token belongs to the
        // query that produced it, so the filter must not follow the moving cursor.
        const QString filter = GoogleChat::filter(cursor);
        const QString path = u"v1/"_s + space.name + u"/messages"_s;
        std::optional<QString> pageToken;
        for (int pages = 1;; ++pages) {
            Query query { { u"filter"_s, filter }, { u"pageSize"_s, u"100"_s } };
            if (pageToken)
                query.append({ u"pageToken"_s, *pageToken });
            QJsonObject object;
            bool refused = false;
            try {
                object = co_await get(path, query, run);
            } catch (const ChatError& error) {
                // A space that is forbidden or gone is passed over with its cursor kept, and the
                // others are still read. Any other error ends the tick and leads to the longer
                // wait in run().
                if (error.kind() != ChatError::Kind::http
                    || (error.status() != 403 && error.status() != 404))
                    throw;
                refused = true;
            }
            if (refused)
                break;
            const auto page = GoogleChat::MessagesPage::fromJson(object);
            if (!page)
                throw undecodable();
            for (const GoogleChat::Message& message :
                page->messages.value_or(QList<GoogleChat::Message>())) {
                // Moves on for messages that give no notification too, such as the user's own. The
                // last message of the page decides, which relies on the oldest coming first.
                cursors.insert(space.name, message.createTime);
                if (const auto notification
                    = GoogleChat::notification(message, space, me, m_clock.now()))
                    schedule(*notification);
            }
            // Kept after every page, so that a later failure does not notify these again.
            m_defaults.set(cursorsKey, cursors);
            // At most 10 pages of 100, so 1000 messages per space in one tick; the next tick takes
            // up the rest from the saved cursor.
            if (!nonEmpty(page->nextPageToken) || pages >= pagesPerSpace)
                break;
            pageToken = page->nextPageToken;
        }
    }
    // Also keeps the starting points of spaces that were skipped above and so never reached the
    // save after a page.
    m_defaults.set(cursorsKey, cursors);
}

// Collects all pages before returning, so a failure on a later page fails the whole listing. An
// absent or empty page token ends it.
QCoro::Task<QList<GoogleChat::Space>> GoogleChatSource::listSpaces(quint64 run)
{
    QList<GoogleChat::Space> spaces;
    std::optional<QString> pageToken;
    do {
        Query query { { u"pageSize"_s, u"1000"_s } };
        if (pageToken)
            query.append({ u"pageToken"_s, *pageToken });
        const auto page
            = GoogleChat::SpacesPage::fromJson(co_await get(u"v1/spaces"_s, query, run));
        if (!page)
            throw undecodable();
        spaces.append(page->spaces.value_or(QList<GoogleChat::Space>()));
        pageToken = page->nextPageToken;
    } while (nonEmpty(pageToken));
    co_return spaces;
}

QCoro::Task<QJsonObject> GoogleChatSource::get(QString path, Query query, quint64 run, bool retried)
{
    // The path is appended without a separator, so the API base must end in "/".
    QUrl url(m_endpoints.api.toString() + path);
    // The query is already percent-encoded; strict mode takes it as it stands and makes the
    // address invalid if it is malformed, which the test below catches.
    url.setQuery(queryText(query), QUrl::StrictMode);
    if (!url.isValid())
        throw MessageFailure(u"L’adresse de l’API Google Chat n’est pas valable."_s);
    const QString access = co_await token(run);
    checkRunning(run);

    QNetworkRequest request(url);
    request.setTransferTimeout(30'000);
    request.setRawHeader("Authorization", "Bearer " + access.toUtf8());
    const Reply reply(Http::send(m_network, request));
    co_await reply.get();
    // Tested before the status: a reply aborted by stop() has status 0 and would otherwise be
    // reported as Google being unreachable.
    checkRunning(run);

    const int status = statusOf(*reply);
    const QByteArray body = reply->readAll();
    if (status == 200) {
        const std::optional<QJsonObject> object = JsonRead::object(body);
        if (!object)
            throw undecodable();
        co_return *object;
    }
    // The access token was refused before its noted expiry. Dropping it makes token() fetch
    // another, and the retried flag lets a second 401 fall through to the error below.
    if (status == 401 && !retried) {
        m_accessToken.reset();
        co_return co_await get(path, query, run, true);
    }
    throw ChatError::http(status, body, status == 0 ? reply->errorString() : QString());
}

QCoro::Task<QString> GoogleChatSource::token(quint64 run)
{
    // A copy: QCoro moves out of a non-const lvalue given to co_return, which would empty the
    // cache.
    if (m_accessToken && m_clock.now() < m_accessExpiry)
        co_return std::as_const(*m_accessToken);
    // Read from the store at each refresh instead of being kept in a member, so a token stored by
    // a later sign-in is picked up.
    const std::optional<QString> refresh = readRefreshToken(m_secrets);
    if (!refresh)
        throw ChatError::signedOut();

    QMap<QString, QString> fields { { u"client_id"_s, m_config.clientID },
        { u"grant_type"_s, u"refresh_token"_s }, { u"refresh_token"_s, *refresh } };
    if (m_config.clientSecret)
        fields.insert(u"client_secret"_s, *m_config.clientSecret);
    TokenResponse response;
    try {
        response = co_await postToken(fields, m_endpoints.tokenURL(), m_network);
    } catch (const ChatError& error) {
        // With this answer Google rejects the refresh token itself, which counts as signed out.
        // Another 400 stays an ordinary failure, so the stored token is kept and the loop tries
        // again.
        if (error.kind() == ChatError::Kind::http && error.status() == 400
            && error.body().contains(u"invalid_grant"_s))
            throw ChatError::signedOut();
        throw;
    }
    // A run stopped during the request must not fill the cache or write "gchat.me".
    checkRunning(run);

    m_accessToken = response.access_token;
    // Ends a minute early so that a token does not run out on its way: 3600 s are used for 3540. A
    // missing lifetime counts as 3600.
    m_accessExpiry = m_clock.now().addSecs(response.expires_in.value_or(3600) - 60);
    if (response.id_token)
        if (const auto me = GoogleChat::user(*response.id_token))
            m_defaults.set(meKey, *me);
    co_return response.access_token;
}

std::optional<QString> GoogleChatSource::readRefreshToken(SecretStore& secrets)
{
    const std::optional<QByteArray> data = secrets.read(service, account);
    if (!data)
        return std::nullopt;
    // Surrounding white space is dropped, so an item holding nothing else counts as absent.
    const QString token = QString::fromUtf8(*data).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

QByteArray GoogleChatSource::formBody(const QMap<QString, QString>& fields)
{
    QStringList pairs;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        pairs.append(encoded(field.key()) + u'=' + encoded(field.value()));
    // toPercentEncoding already writes "+" as "%2B"; a "+" left in the body would read as a space.
    return pairs.join(u'&').replace(u"+"_s, u"%2B"_s).toUtf8();
}

// The network manager is a reference and must live until the task ends. token() passes m_network,
// whose replies stop() aborts, and has to check the run itself afterwards; signIn() passes its own
// manager, which stop() does not touch.
QCoro::Task<GoogleChatSource::TokenResponse> GoogleChatSource::postToken(
    QMap<QString, QString> fields, QUrl tokenURL, QNetworkAccessManager& network)
{
    QNetworkRequest request(tokenURL);
    request.setTransferTimeout(60'000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    const Reply reply(Http::send(network, request, "POST", formBody(fields)));
    co_await reply.get();

    const int status = statusOf(*reply);
    const QByteArray body = reply->readAll();
    if (status != 200)
        throw ChatError::http(status, body, status == 0 ? reply->errorString() : QString());
    const std::optional<QJsonObject> object = JsonRead::object(body);
    const auto response = object ? TokenResponse::fromJson(*object) : std::nullopt;
    if (!response)
        throw undecodable();
    co_return *response;
}

QCoro::Task<> GoogleChatSource::signIn(GoogleChatConfig config, SignInContext context)
{
    // The verifier stays here until the code is exchanged; the browser address carries just its
    // challenge.
    const QString verifier = GoogleChat::codeVerifier();
    const QString state = GoogleChat::codeVerifier();
    // The listener starts before the browser is opened, because the redirect address needs its
    // port.
    const std::unique_ptr<Loopback> loopback = Loopback::start(state);
    // Every way out closes the listener.
    struct Closer {
        // Declared after the listener's owner, so it is destroyed first and the pointer is still
        // valid in cancel().
        Loopback* loopback;
        ~Closer() { loopback->cancel(); }
    } closer { loopback.get() };

    const QString redirect = u"http://127.0.0.1:"_s + QString::number(loopback->port());
    // Google issues a refresh token for "offline" access, and on a repeated sign-in only if
    // consent is asked for again; hence the last two parameters.
    QUrl authorization = context.endpoints.authorizationURL();
    authorization.setQuery(
        queryText({ { u"client_id"_s, config.clientID }, { u"redirect_uri"_s, redirect },
            { u"response_type"_s, u"code"_s }, { u"scope"_s, GoogleChat::scopes().join(u' ') },
            { u"code_challenge"_s, GoogleChat::codeChallenge(verifier) },
            { u"code_challenge_method"_s, u"S256"_s }, { u"state"_s, state },
            { u"access_type"_s, u"offline"_s }, { u"prompt"_s, u"consent"_s } }),
        QUrl::StrictMode);
    // Opened from the event loop; the wait does not depend on it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [open = context.open, authorization] {
            if (open)
                open(authorization);
        },
        Qt::QueuedConnection);

    Loopback::Parameters parameters;
    try {
        parameters = co_await loopback->waitForRedirect(context.redirectWait);
    } catch (const LoopbackFailure& failure) {
        // A redirect without a code is Google's answer, which the sign-in reports as its own.
        if (failure.kind() == LoopbackFailure::Kind::badRedirect)
            throw ChatError::badRedirect(failure.detail());
        throw;
    }

    // The redirect address must be the same as in the authorization request, or the token endpoint
    // refuses the code.
    QMap<QString, QString> fields { { u"client_id"_s, config.clientID },
        { u"code"_s, parameters.value(u"code"_s) }, { u"code_verifier"_s, verifier },
        { u"grant_type"_s, u"authorization_code"_s }, { u"redirect_uri"_s, redirect } };
    if (config.clientSecret)
        fields.insert(u"client_secret"_s, *config.clientSecret);
    QNetworkAccessManager network;
    try {
        const TokenResponse response
            = co_await postToken(fields, context.endpoints.tokenURL(), network);
        // Tested before anything is written, so a reply without a refresh token leaves the stored
        // one as it was.
        if (!nonEmpty(response.refresh_token))
            throw ChatError::badRedirect(u"no refresh token"_s);
        Secrets(context.secrets).write(*response.refresh_token, account, service);
        if (response.id_token)
            if (const auto me = GoogleChat::user(*response.id_token))
                context.defaults.set(meKey, *me);
    } catch (const Failure& failure) {
        // The browser is still waiting for its page, so it is told of the failure before the
        // exception leaves and the closer cancels the listener.
        loopback->respond(false, failure.description());
        throw;
    }
    // Success is shown only now, once the refresh token has been written.
    loopback->respond(true);
}
