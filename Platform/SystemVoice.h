#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One voice of the system's speech synthesizer, known by its locale and its name.
struct SystemVoiceInfo {
    QString name;
    QString locale; // BCP 47, "fr-FR"
    // What the settings store to choose it.
    QString identifier() const { return locale + u':' + name; }
    bool operator==(const SystemVoiceInfo&) const = default;
};

// The system's speech synthesizer.
class SystemVoice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemVoice() override = default;

    // Every voice it offers, as far as it has told: the first call may ask it and give nothing
    // yet, voicesChanged() follows the answer.
    virtual QList<SystemVoiceInfo> voices() = 0;
    // Speaks at once, after any text still being spoken; rate 0.5 is normal, 0 slowest, 1
    // fastest. Without a voice, the synthesizer's own.
    virtual void say(const QString& text, const std::optional<SystemVoiceInfo>& voice, double rate)
        = 0;
    // Stops at once and drops what waits.
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;

Q_SIGNALS:
    // Speech ended or was stopped, and nothing waits.
    void finished();
    // The synthesizer told its voices.
    void voicesChanged();
};
