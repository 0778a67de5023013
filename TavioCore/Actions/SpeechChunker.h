#pragma once

#include <QList>
#include <QString>

#include <optional>

// Written answer to spoken text: Markdown, code and web addresses stripped so that a voice does
// not read out syntax. Leading white space goes; trailing white space stays.
QString cleanForSpeech(const QString& text);
// cleanForSpeech, trimmed at both ends.
QString spokenText(const QString& text);

// Cuts an answer that is still streaming into sentences that can be spoken as soon as they are
// complete. Both calls take the whole answer received so far, not a delta. One per answer.
class SpeechChunker {
public:
    SpeechChunker() = default;

    // Everything up to the last complete sentence not yet handed out, or nothing.
    std::optional<QString> feed(const QString& text);
    // The rest of the final answer, or nothing.
    std::optional<QString> finish(const QString& text);

    // Characters (grapheme clusters) of the cleaned answer already handed out.
    qsizetype spoken() const { return m_spoken; }

private:
    // Hands out the characters from spoken() up to end; bounds are the characters' offsets.
    std::optional<QString> take(
        const QString& cleaned, const QList<qsizetype>& bounds, qsizetype end);

    qsizetype m_spoken = 0;
};

// The speech engine's speed for the user's speech rate: 0.5, the system default, is 1.0;
// clamped to 0.7…1.3.
double sarmentaSpeed(double rate);
