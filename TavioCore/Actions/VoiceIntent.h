#pragma once

#include <QString>

#include <optional>

// What a spoken transcript asks for: a short French command, or a question for the model.
struct VoiceIntent {
    enum class Kind { ask, open, search, timer, remind, capture, voiceNote };

    Kind kind = Kind::ask;
    // ask: the transcript as spoken; open, search: what follows the command word; remind: the
    // whole command phrase for the reminder parser; empty otherwise.
    QString text;
    // timer only: true starts, false stops, nothing toggles.
    std::optional<bool> start = std::nullopt;

    static VoiceIntent ask(const QString& spoken) { return { Kind::ask, spoken }; }
    static VoiceIntent open(const QString& what) { return { Kind::open, what }; }
    static VoiceIntent search(const QString& what) { return { Kind::search, what }; }
    static VoiceIntent timer(std::optional<bool> start) { return { Kind::timer, {}, start }; }
    static VoiceIntent remind(const QString& phrase) { return { Kind::remind, phrase }; }
    static VoiceIntent capture() { return { Kind::capture, {}, std::nullopt }; }
    static VoiceIntent voiceNote() { return { Kind::voiceNote, {}, std::nullopt }; }

    // Sorts a finished transcript by its first words, after an optional "Tavio"; anything
    // it does not recognise is a question.
    static VoiceIntent parse(const QString& text);

    bool operator==(const VoiceIntent& other) const = default;
};

QString toString(VoiceIntent::Kind kind);
