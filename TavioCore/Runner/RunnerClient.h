#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

// The agent runner's local REST API ("Zulk" to some areas, "Ruddo" to others): where it
// listens, where its key lies and how a request to it is made. Every caller builds its requests
// here and sends them its own way; tests hand in the address of a fake server on 127.0.0.1.
namespace RunnerClient {

// http://127.0.0.1:18080, no path.
const QUrl& baseURL();
// "api/v1/" followed by the path: a resource relative to the base.
QString resource(const QString& path);
// The base with "/api/v1", no trailing "/": the address of the callers that take the API's.
QUrl apiURL();

// ~/.config/zulk/api_key, under the home folder of the moment.
QString keyPath();
// The key file as UTF-8, white space and line breaks trimmed; nothing when the file cannot be
// read or holds nothing else.
std::optional<QString> readKey(const QString& path);

// The path appended to the address's own path as path components, a "/" between them.
QUrl appended(const QUrl& address, const QString& path);
// resource(path) resolved against the base as a relative reference: the base's last path
// segment goes, a query written in the path stays a query.
QUrl resolved(const QUrl& base, const QString& path);

// Whether a request says it comes from Tavio ("X-App-Source: tavio"); the time tracker's do not.
enum class Source { named, unnamed };

// A request to the address with the bearer key ("Authorization: Bearer <key>") and the
// transfer time-out.
QNetworkRequest request(const QUrl& url, const QString& key, int timeoutMs, Source source);

} // namespace RunnerClient
