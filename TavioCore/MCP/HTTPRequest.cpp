#include "MCP/HTTPRequest.h"

#include "Base/Decimal.h"

#include <QByteArrayView>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

HTTPRequest::Parse HTTPRequest::parse(const QByteArray& buffer, qsizetype limit)
{
    // The limit holds for the head however its bytes were cut into reads: a blank line that
    // would start beyond it is never looked for.
    const QByteArrayView blankLine("\r\n\r\n");
    const QByteArrayView window
        = QByteArrayView(buffer).first(std::min(buffer.size(), headLimit + blankLine.size()));
    const qsizetype end = window.indexOf(blankLine);
    const QByteArrayView head = end < 0 ? window : window.first(end);
    // A line ended by LF alone is refused, not waited on: a client that writes one never sends
    // the CR LF CR LF that would end its head.
    for (qsizetype lf = head.indexOf('\n'); lf >= 0; lf = head.indexOf('\n', lf + 1)) {
        if (lf == 0 || head[lf - 1] != '\r')
            return Parse::invalid();
    }
    if (end < 0) {
        if (buffer.size() <= headLimit)
            return Parse::incomplete();
        // Past the limit only the start of a blank line that begins within it may still come.
        qsizetype started = 0;
        for (qsizetype k = blankLine.size() - 1; k > 0 && started == 0; --k) {
            if (buffer.endsWith(blankLine.first(k)) && buffer.size() - k <= headLimit)
                started = k;
        }
        return started > 0 ? Parse::incomplete() : Parse::invalid();
    }

    const QStringList lines = QString::fromUtf8(head.data(), head.size()).split(u"\r\n"_s);
    const QStringList requestLine = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (requestLine.size() != 3 || !requestLine[2].startsWith(u"HTTP/1."_s))
        return Parse::invalid();

    HTTPRequest request;
    request.method = requestLine[0];
    request.path = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            return Parse::invalid();
        const QString name = line.left(colon).trimmed().toLower();
        // Two origins leave it open which one the browser meant: neither is trusted.
        if (name == u"origin" && request.headers.contains(name))
            return Parse::invalid();
        request.headers.insert(name, line.mid(colon + 1).trimmed());
    }
    // No chunked bodies: a length we cannot know is refused rather than guessed.
    if (request.headers.contains(u"transfer-encoding"_s))
        return Parse::invalid();

    // Either sign may stand before the digits ("+5", "-0"); a negative length never passes.
    const auto length = Decimal::integer(
        request.headers.value(u"content-length"_s, u"0"_s), Decimal::Sign::either, 0);
    if (!length)
        return Parse::invalid();
    if (*length > limit)
        return Parse::tooLarge();
    const qsizetype bodyStart = end + 4;
    if (buffer.size() - bodyStart < *length)
        return Parse::incomplete();
    request.body = buffer.mid(bodyStart, *length);
    return Parse::done(std::move(request));
}

QString toString(HTTPRequest::Parse::Case kind)
{
    switch (kind) {
    case HTTPRequest::Parse::Case::done:
        return u"done"_s;
    case HTTPRequest::Parse::Case::incomplete:
        return u"incomplete"_s;
    case HTTPRequest::Parse::Case::invalid:
        return u"invalid"_s;
    case HTTPRequest::Parse::Case::tooLarge:
        return u"tooLarge"_s;
    }
    return {};
}

QString httpReason(int status)
{
    switch (status) {
    case 200:
        return u"OK"_s;
    case 202:
        return u"Accepted"_s;
    case 400:
        return u"Bad Request"_s;
    case 401:
        return u"Unauthorized"_s;
    case 403:
        return u"Forbidden"_s;
    case 404:
        return u"Not Found"_s;
    case 405:
        return u"Method Not Allowed"_s;
    case 413:
        return u"Payload Too Large"_s;
    default:
        return u"Error"_s;
    }
}

QByteArray httpResponse(
    int status, const QByteArray& body, const QString& type, const QMap<QString, QString>& headers)
{
    QByteArray head;
    head.reserve(128 + body.size());
    head += "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReason(status).toUtf8() + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n";
    if (!body.isEmpty())
        head += "Content-Type: " + type.toUtf8() + "\r\n";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        head += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
    head += "\r\n";
    return head + body;
}
