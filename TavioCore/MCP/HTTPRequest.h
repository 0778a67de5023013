#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// One HTTP/1.x request as the MCP server reads it: a head and a body of known length, nothing
// streamed or chunked.
struct HTTPRequest {
    QString method; // as received, case kept
    QString path; // the request target as received, query included
    QMap<QString, QString> headers; // lower-cased trimmed names; the last line of a name wins,
                                    // but a second Origin makes the request invalid
    QByteArray body;

    bool operator==(const HTTPRequest&) const = default;

    // The outcome of reading the bytes received so far.
    struct Parse;

    // Bytes the head may hold before its blank line, however they arrive.
    static constexpr qsizetype headLimit = 16'384;

    // Pure: always starts from the first byte, so it may be called again as the buffer grows.
    // Bytes past the declared body are ignored. A line of the head ended by LF alone is invalid.
    static Parse parse(const QByteArray& buffer, qsizetype limit);
};

struct HTTPRequest::Parse {
    enum class Case { done, incomplete, invalid, tooLarge };
    Case kind = Case::incomplete;
    HTTPRequest request; // with done only

    static Parse done(HTTPRequest request) { return { Case::done, std::move(request) }; }
    static Parse incomplete() { return { Case::incomplete, {} }; }
    static Parse invalid() { return { Case::invalid, {} }; }
    static Parse tooLarge() { return { Case::tooLarge, {} }; }
    bool operator==(const Parse&) const = default;
};

QString toString(HTTPRequest::Parse::Case kind);

// "OK", "Accepted", … for the eight codes the server sends; "Error" for any other.
QString httpReason(int status);

// A whole response that closes its connection: status line, Content-Length, Connection: close,
// Content-Type only with a body, then the extra headers sorted by name.
QByteArray httpResponse(int status, const QByteArray& body,
    const QString& type = QStringLiteral("application/json"),
    const QMap<QString, QString>& headers = {});
