#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// JSON written with single quotes, so test sources need no escaped or raw-string quotes.
inline QByteArray js(const char* text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}

inline QJsonObject jsObject(const char* text)
{
    return QJsonDocument::fromJson(js(text)).object();
}

// One JSON value, scalars included.
inline QJsonValue jsValue(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + js(text) + "]").array().at(0);
}

inline QByteArray recordFixture(const QString& name)
{
    QFile file(QStringLiteral(HUB_FIXTURES "/records/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
