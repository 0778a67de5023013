#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// What the link store and the export reader throw. The kit sits below the core library, so this
// is not a Failure; description() is the French text all the same.
class LinkFailure : public std::exception {
public:
    explicit LinkFailure(QString text)
        : m_text(std::move(text))
        , m_what(m_text.toUtf8())
    {
    }
    QString description() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};
