#pragma once

#include <QString>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// The model backend of a chat.
enum class Provider { local, claude };

QString toString(Provider provider);
template<> std::optional<Provider> fromString<Provider>(const QString& raw);
