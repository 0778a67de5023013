#pragma once

#include <QWidget>

class CaptureChip;
class LauncherChat;
class ProviderSegment;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Pill;
class Voice;

// The launcher's chat under its query field: the capture and the model switch, then the
// transcript, the error line, the hint of an empty conversation and the conversation's buttons.
// It reads the chat and the voice and calls the chat; tool calls are never asked about here.
class AskBody : public QWidget {
    Q_OBJECT
public:
    AskBody(LauncherChat& chat, Voice& voice, QWidget* parent = nullptr);

    // The transcript's tallest before it scrolls.
    static constexpr int transcriptHeight = 260;
    static QString hint();

    QScrollArea* transcript() const { return m_transcript; }

Q_SIGNALS:
    // After "Nouvelle conversation": the query field takes the keyboard again.
    void queryFocusWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildTranscript();
    void fitTranscript();
    void scrollToEnd();
    void refresh();
    void followAttachment();

    LauncherChat& m_chat;
    Voice& m_voice;
    CaptureChip* m_chip = nullptr;
    ProviderSegment* m_local = nullptr;
    ProviderSegment* m_claude = nullptr;
    QScrollArea* m_transcript = nullptr;
    QWidget* m_turns = nullptr;
    QVBoxLayout* m_turnsLayout = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_controls = nullptr;
    Pill* m_stop = nullptr;
    Pill* m_copy = nullptr;
    Pill* m_save = nullptr;
};
