#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

// The agent runner's approval endpoint.
namespace ZulkApproval {
// Its local API: RunnerClient::baseURL, unless a test gave another.
const QUrl& baseURL();
// RunnerClient::keyPath as it was at the first call, unless a test gave another: the file of
// the runner's bearer key.
const QString& keyPath();
// Only tests call these, to reach their own runner and key file; nothing puts the defaults back
// but another call with nothing.
void setTestBaseURL(const std::optional<QUrl>& base);
void setTestKeyPath(const std::optional<QString>& path);
// 1 to 64 ASCII letters, digits, "-" or "_": the rule for run and approval ids from tags.
bool isValidID(const QString& id);
// The method of the approval request.
inline constexpr char method[] = "POST";
// POST <base>/api/v1/approvals/<id>/approve (or reject)?by=<name>, no body, 10 s time-out,
// bearer key, named as Tavio's (RunnerClient::request); nothing for an invalid id.
std::optional<QNetworkRequest> request(
    const QString& id, bool approve, const QString& key, const QString& by, const QUrl& base);
} // namespace ZulkApproval
