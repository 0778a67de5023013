#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

// The text of a file of tests/VunKit/fixtures.
inline QString vunKitFixture(const QString& name)
{
    QFile file(QStringLiteral(VUNKIT_FIXTURES) + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}
