#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error the system throws. description() is the French text shown to the user.
class Failure : public std::exception {
public:
    ~Failure() override = default;
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// A failure that is only a French text (decoding, validation, storage).
class MessageFailure : public Failure {
public:
    explicit MessageFailure(QString text)
        : m_text(std::move(text))
    {
    }
    QString description() const override { return m_text; }

private:
    QString m_text;
};
