#pragma once

#include "Platform/SystemVoice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AudioCapture;
class Defaults;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class Recognizer;
class StatusText;
class Voice;
class Workspace;

// The "Voix" section: when replies are spoken, with which voice and at which speed, whether
// urgent alerts are announced, how to talk to Tavio, and the state of the microphone and of the
// dictation command. Every control writes its setting at once. The two states are read again
// each time one of the application's windows takes the focus.
class VoicePane : public QWidget {
    Q_OBJECT
public:
    static inline const QString replyKey = QStringLiteral("voice.reply");
    static inline const QString announceKey = QStringLiteral("voice.announce");
    // What "Écouter" says.
    static inline const QString sample
        = QStringLiteral("Bonjour, je suis Tavio. Je parle à cette vitesse.");
    // The speeds offered, on the synthesizer's scale where 0.5 is normal.
    static constexpr double slowest = 0.3;
    static constexpr double fastest = 0.7;
    static constexpr double normalRate = 0.5;

    // Without a voice there is nothing to listen to nor to ask for; without a microphone
    // backend the microphone counts as absent, and without a recognizer dictation is not set
    // up; links open through the workspace when given.
    VoicePane(Voice* voice, AudioCapture* audio, const Recognizer* recognizer, Workspace* workspace,
        Defaults& defaults, QWidget* parent = nullptr);

    // "Amélie (fr-FR)": the desktop's voices tell no quality.
    static QString label(const SystemVoiceInfo& voice);
    // The command as one line that splits back into the same parts (double quotes group, and
    // three of them stand for one).
    static QString commandLine(const QStringList& parts);

    // Reads the microphone and the dictation command again.
    void refreshPermissions();

private:
    QWidget* general();
    QWidget* microphone();
    QComboBox* picker(const QString& key, const QString& standard,
        const QList<std::pair<QString, QString>>& entries, const QString& name);
    // The system's voices after the engine's entries, the stored one selected.
    void fillVoices();
    void listen();
    void ask();
    void editCommand(const QString& text);
    QString storedCommand() const;

    Voice* m_voice;
    AudioCapture* m_audio;
    const Recognizer* m_recognizer;
    Workspace* m_workspace;
    Defaults& m_defaults;

    QComboBox* m_voicePicker = nullptr;
    QSlider* m_rate = nullptr;
    QPushButton* m_listen = nullptr;
    StatusText* m_micStatus = nullptr;
    QPushButton* m_micAllow = nullptr;
    QLineEdit* m_command = nullptr;
    StatusText* m_commandStatus = nullptr;
    QPushButton* m_commandAllow = nullptr;
};
