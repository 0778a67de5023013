#include "Runner/RunnerClient.h"

#include "Base/FileStore.h"
#include "Base/PlainName.h"
#include "Base/Text.h"
#include "Runner/ProjectNames.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcRunner, "fr.vun.tavio.runner")

QString resource(const QString& path)
{
    return u"api/v1/"_s + path;
}

RunnerClient::Call call(QByteArray method, QUrl url, RunnerClient::Source source)
{
    RunnerClient::Call call;
    call.method = std::move(method);
    call.url = std::move(url);
    call.source = source;
    return call;
}

} // namespace

QUrl RunnerClient::defaultBaseURL()
{
    return QUrl(u"http://127.0.0.1:18080"_s);
}

QString RunnerClient::defaultKeyPath()
{
    return QDir::homePath() + u"/.config/zulk/api_key"_s;
}

std::optional<QString> RunnerClient::readKey(const QString& path)
{
    const FileStore::Read read = FileStore::read(path);
    if (!read.ok())
        return std::nullopt;
    const QString key = Text::trimmed(QString::fromUtf8(read.bytes));
    if (key.isEmpty())
        return std::nullopt;
    for (const QChar c : key)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    return key;
}

bool RunnerClient::isValidID(const QString& id)
{
    return isPlainName(id);
}

RunnerClient::RunnerClient(QUrl base, QString keyPath, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_base(std::move(base))
    , m_keyPath(std::move(keyPath))
    , m_timeoutMs(timeoutMs)
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool RunnerClient::hasKeyFile() const
{
    return QFile::exists(m_keyPath);
}

std::optional<QString> RunnerClient::key() const
{
    return readKey(m_keyPath);
}

QUrl RunnerClient::url(const QString& path) const
{
    QUrl url = m_base;
    QString full = url.path();
    if (!full.endsWith(u'/'))
        full += u'/';
    url.setPath(full + resource(path));
    return url;
}

QUrl RunnerClient::resolved(const QString& path) const
{
    return m_base.resolved(QUrl(resource(path)));
}

QCoro::Task<HttpAnswer> RunnerClient::send(Call call, QString key)
{
    QNetworkRequest request(call.url);
    request.setTransferTimeout(call.timeoutMs.value_or(m_timeoutMs));
    // Set on the request too: the manager's policy is not the one a request falls back on.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    if (call.source == Source::named)
        request.setRawHeader("X-App-Source", "tavio");
    if (!call.body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    QCoro::Task<HttpAnswer> answering = Http::exchange(m_network, request, call.method, call.body);
    co_return co_await answering;
}

QCoro::Task<std::optional<HttpAnswer>> RunnerClient::sendWithKey(Call call)
{
    const std::optional<QString> found = key();
    if (!found)
        co_return std::nullopt;
    QCoro::Task<HttpAnswer> sending = send(std::move(call), *found);
    co_return co_await sending;
}

QCoro::Task<QList<QPair<QString, QString>>> RunnerClient::projects()
{
    try {
        QCoro::Task<std::optional<HttpAnswer>> asking
            = sendWithKey(call("GET", url(u"projects"_s), Source::unnamed));
        const std::optional<HttpAnswer> answer = co_await asking;
        if (answer && answer->status == 200 && !answer->isCut())
            co_return projectList(answer->body);
    } catch (const TransportFailure& failure) {
        // No project to offer: the list stays empty.
        qCInfo(lcRunner).noquote() << "projects not read:" << failure.description();
    }
    co_return {};
}

QCoro::Task<bool> RunnerClient::postTiming(Json record)
{
    try {
        Call post = call("POST", url(u"timings"_s), Source::unnamed);
        post.body = JsonWriter::write(record);
        QCoro::Task<std::optional<HttpAnswer>> posting = sendWithKey(std::move(post));
        const std::optional<HttpAnswer> answer = co_await posting;
        co_return answer && answer->status == 201 && !answer->isCut();
    } catch (const TransportFailure&) {
        co_return false;
    }
}

QCoro::Task<std::optional<QByteArray>> RunnerClient::read(
    QString path, QMap<QString, QString> query)
{
    QUrl address = url(path);
    if (!query.isEmpty()) {
        // QMap keeps its entries sorted by name.
        QUrlQuery items;
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            items.addQueryItem(it.key(), it.value());
        address.setQuery(items);
    }
    try {
        QCoro::Task<std::optional<HttpAnswer>> reading
            = sendWithKey(call("GET", address, Source::named));
        const std::optional<HttpAnswer> answer = co_await reading;
        if (answer && answer->status == 200 && answer->error == QNetworkReply::NoError)
            co_return answer->body;
    } catch (const TransportFailure& failure) {
        // Unknown: the caller says the runner did not answer.
        qCInfo(lcRunner).noquote() << "read of" << path << "not answered:" << failure.description();
    }
    co_return std::nullopt;
}

std::optional<RunnerClient::Call> RunnerClient::approvalCall(
    const QString& id, bool approve, const QString& by) const
{
    if (!isValidID(id))
        return std::nullopt;
    QUrl address = url(u"approvals/"_s + id + u'/' + (approve ? u"approve"_s : u"reject"_s));
    // Fully encoded, "+" included, so that a server reading "+" as a space gets the name right.
    address.setQuery(u"by="_s + QString::fromLatin1(QUrl::toPercentEncoding(by)), QUrl::StrictMode);
    return call("POST", address, Source::named);
}

QCoro::Task<std::optional<int>> RunnerClient::answerApproval(QString id, bool approve, QString by)
{
    const std::optional<Call> call = approvalCall(id, approve, by);
    if (!call)
        co_return std::nullopt;
    QCoro::Task<std::optional<HttpAnswer>> sending = sendWithKey(*call);
    const std::optional<HttpAnswer> answer = co_await sending;
    if (!answer)
        co_return std::nullopt;
    co_return answer->status;
}

QCoro::Task<> RunnerClient::loadCosts()
{
    QPointer<RunnerClient> self(this);
    std::optional<HttpAnswer> answer;
    bool answered = true;
    try {
        QCoro::Task<std::optional<HttpAnswer>> asking
            = sendWithKey(call("GET", url(u"costs/by-project"_s), Source::unnamed));
        answer = co_await asking;
    } catch (const TransportFailure&) {
        answered = false;
    }
    if (!self)
        co_return;
    if (answered && !answer) {
        setCostsError(u"Ruddo n'est pas configuré (clé ~/.config/zulk/api_key absente)."_s);
        co_return;
    }
    if (!answered || answer->isCut()) {
        setCostsError(u"Ruddo ne répond pas."_s);
        co_return;
    }
    if (answer->status != 200) {
        setCostsError(
            u"Ruddo ne connaît pas encore le coût par projet (version à mettre à jour)."_s);
        co_return;
    }
    setCosts(parseCosts(answer->body));
    setCostsError(std::nullopt);
}

void RunnerClient::setCosts(const QList<ProjectCost>& costs)
{
    if (costs == m_costs)
        return;
    m_costs = costs;
    Q_EMIT costsChanged();
}

void RunnerClient::setCostsError(const std::optional<QString>& error)
{
    if (error == m_costsError)
        return;
    m_costsError = error;
    Q_EMIT costsErrorChanged();
}
