#include "Platform/OllamaModel.h"

#include "Base/Defaults.h"
#include "Base/Json.h"
#include "Base/Text.h"
#include "Net/HttpExchange.h"
#include "Net/ReplyGuard.h"
#include "Platform/ReplyLines.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An error body is read this far, and its text cut to this many characters.
constexpr qsizetype maxErrorBody = 20000;
constexpr qsizetype maxErrorText = 300;

bool isLoopbackHttp(const QUrl& base)
{
    const QString host = base.host();
    return base.isValid() && base.scheme() == u"http"_s
        && (host == u"127.0.0.1"_s || host == u"::1"_s);
}

QString roleName(LocalMessage::Role role)
{
    switch (role) {
    case LocalMessage::Role::system:
        return u"system"_s;
    case LocalMessage::Role::user:
        return u"user"_s;
    case LocalMessage::Role::assistant:
        return u"assistant"_s;
    case LocalMessage::Role::tool:
        return u"tool"_s;
    }
    return {};
}

Json messageJson(const LocalMessage& message)
{
    Json json = Json::object();
    json.insert(u"role"_s, roleName(message.role));
    json.insert(u"content"_s, message.content);
    if (!message.toolCalls.isEmpty()) {
        Json calls = Json::array();
        for (const LocalToolCall& call : message.toolCalls) {
            Json function = Json::object();
            function.insert(u"name"_s, call.name);
            function.insert(u"arguments"_s, Json::fromQt(call.arguments));
            Json entry = Json::object();
            entry.insert(u"function"_s, function);
            calls.append(entry);
        }
        json.insert(u"tool_calls"_s, calls);
    }
    if (message.role == LocalMessage::Role::tool)
        json.insert(u"tool_name"_s, message.toolName);
    return json;
}

Json toolJson(const LocalTool& tool)
{
    Json function = Json::object();
    function.insert(u"name"_s, tool.name);
    function.insert(u"description"_s, tool.description);
    function.insert(u"parameters"_s, tool.parameters);
    Json json = Json::object();
    json.insert(u"type"_s, u"function"_s);
    json.insert(u"function"_s, function);
    return json;
}

// The calls of one streamed piece. Arguments come as an object; a text holding one is read too.
QList<LocalToolCall> toolCalls(const QJsonValue& value)
{
    QList<LocalToolCall> calls;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject function = entry.toObject().value(u"function"_s).toObject();
        const QString name = function.value(u"name"_s).toString();
        if (name.isEmpty())
            continue;
        const QJsonValue arguments = function.value(u"arguments"_s);
        QJsonObject object = arguments.toObject();
        if (arguments.isString())
            object = JsonRead::object(arguments.toString().toUtf8()).value_or(QJsonObject());
        calls.append({ name, object });
    }
    return calls;
}

// What Ollama said in an "error" member, else the start of the body.
QString errorText(const QByteArray& body)
{
    const QJsonValue error = JsonRead::object(body).value_or(QJsonObject()).value(u"error"_s);
    if (error.isString())
        return error.toString();
    return Text::prefix(Text::trimmed(QString::fromUtf8(body)), maxErrorText);
}

LocalModelFailure said(int status, const QString& text)
{
    if (text.isEmpty())
        return LocalModelFailure(u"Erreur Ollama : statut "_s + QString::number(status) + u'.');
    return LocalModelFailure(u"Erreur Ollama : "_s + text);
}

LocalModelFailure unreachable(const QNetworkReply& reply)
{
    return LocalModelFailure(u"Ollama ne répond pas : "_s + reply.errorString());
}

} // namespace

QUrl OllamaModel::defaultBase()
{
    return QUrl(u"http://127.0.0.1:11434"_s);
}

OllamaModel::OllamaModel(Defaults& defaults, QUrl base)
    : m_defaults(defaults)
    , m_base(std::move(base))
{
    // A redirect would leave the loopback server the questions are meant for.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QUrl OllamaModel::endpoint(const QString& path) const
{
    QUrl url = m_base;
    QString prefix = url.path();
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

QCoro::Task<std::optional<QString>> OllamaModel::readyModel()
{
    if (!isLoopbackHttp(m_base))
        co_return std::nullopt;
    QNetworkRequest request(endpoint(u"/api/tags"_s));
    request.setTransferTimeout(m_listTimeoutMs);
    HttpAnswer answer;
    try {
        QCoro::Task<HttpAnswer> listing = Http::exchange(m_network, request);
        answer = co_await listing;
    } catch (const TransportFailure&) {
        co_return std::nullopt;
    }
    if (answer.error != QNetworkReply::NoError || answer.status != 200)
        co_return std::nullopt;
    QStringList names;
    const QJsonArray models
        = JsonRead::object(answer.body).value_or(QJsonObject()).value(u"models"_s).toArray();
    for (const QJsonValue& model : models) {
        const QString name = model.toObject().value(u"name"_s).toString();
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        co_return std::nullopt;
    const QString wanted = Text::trimmed(m_defaults.string(modelKey).value_or(QString()));
    if (wanted.isEmpty())
        co_return names.first();
    // Ollama names a model without a tag as its "latest".
    for (const QString& name : std::as_const(names))
        if (name == wanted || name == wanted + u":latest"_s)
            co_return name;
    co_return std::nullopt;
}

QCoro::Task<LocalReply> OllamaModel::chat(QString model, QList<LocalMessage> messages,
    QList<LocalTool> tools, OnText onText, QPointer<Cancellation> cancel)
{
    if (cancel && cancel->isCancelled())
        throw LocalModelFailure(u"Demande à Ollama annulée."_s);
    if (!isLoopbackHttp(m_base))
        throw LocalModelFailure(u"Ollama n’est joignable que sur cet ordinateur."_s);

    Json body = Json::object();
    body.insert(u"model"_s, model);
    Json list = Json::array();
    for (const LocalMessage& message : std::as_const(messages))
        list.append(messageJson(message));
    body.insert(u"messages"_s, list);
    if (!tools.isEmpty()) {
        Json offered = Json::array();
        for (const LocalTool& tool : std::as_const(tools))
            offered.append(toolJson(tool));
        body.insert(u"tools"_s, offered);
    }
    body.insert(u"stream"_s, true);

    QNetworkRequest request(endpoint(u"/api/chat"_s));
    request.setTransferTimeout(m_chatTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    QNetworkReply* reply = Http::send(m_network, request, "POST", JsonWriter::write(body));
    const ReplyGuard guard { reply };
    if (cancel)
        QObject::connect(cancel, &Cancellation::cancelled, reply, &QNetworkReply::abort);
    ReplyLines lines(*reply);

    QCoro::Task<std::optional<QByteArray>> reading = lines.next();
    std::optional<QByteArray> line = co_await reading;
    const std::optional<int> status = Http::statusOf(*reply);
    if (!status)
        throw unreachable(*reply);
    if (*status != 200) {
        QByteArray collected;
        while (line && collected.size() <= maxErrorBody) {
            collected += *line + '\n';
            QCoro::Task<std::optional<QByteArray>> more = lines.next();
            line = co_await more;
        }
        throw said(*status, errorText(collected));
    }

    LocalReply answer;
    bool done = false;
    while (line) {
        const QJsonObject piece = JsonRead::object(*line).value_or(QJsonObject());
        if (const QJsonValue error = piece.value(u"error"_s); error.isString())
            throw said(200, error.toString());
        const QJsonObject message = piece.value(u"message"_s).toObject();
        const QString text = message.value(u"content"_s).toString();
        answer.toolCalls += toolCalls(message.value(u"tool_calls"_s));
        if (!text.isEmpty()) {
            answer.text += text;
            if (onText)
                onText(answer.text);
        }
        if (piece.value(u"done"_s).toBool()) {
            done = true;
            break;
        }
        QCoro::Task<std::optional<QByteArray>> more = lines.next();
        line = co_await more;
    }
    if (!done)
        throw LocalModelFailure(u"Connexion à Ollama coupée avant la fin de la réponse."_s);
    co_return answer;
}
