#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The wordings of the hub's errors that several places show.
namespace OrbelineErrors {
// The text of a refused hub token (status 401). Views recognise it by its exact text to offer
// the hub sign-in, so every place that reports a refused token uses this one.
QString reconnect();
// The hub's own message in an error reply: the first error's title of a JSON:API "errors"
// array, for statuses 413, 422 and 500 and above, when it reads as a sentence (not empty, not a
// bare lower-case code, not "Resource not found"). Nothing otherwise.
std::optional<QString> said(int status, const QByteArray& body);
} // namespace OrbelineErrors
