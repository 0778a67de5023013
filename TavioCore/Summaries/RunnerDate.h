#pragma once

#include <QDateTime>
#include <QJsonValue>

#include <optional>

// The agent runner's date-times: a text with "T" and a zone designator, whole seconds or with a
// fraction. Qt's own ISO reading would also take a space for the "T" or no zone.
std::optional<QDateTime> runnerDate(const QJsonValue& value);
