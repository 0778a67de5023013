#pragma once

#include "Platform/SoundPlayer.h"

#include <QSet>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

// Sounds through QtMultimedia on the default output: one player per file, kept for the life of
// the process, so a sound rung again starts at once. A file loads when its content (not its
// name) is of an audio type the media backend decodes.
class SoundPlayerQt final : public SoundPlayer {
public:
    SoundPlayerQt();
    ~SoundPlayerQt() override;
    SoundPlayerQt(const SoundPlayerQt&) = delete;
    SoundPlayerQt& operator=(const SoundPlayerQt&) = delete;

    // Starts the sound and returns: a file that cannot be read or decoded gives false; one that
    // fails later, or a missing output device, is only logged.
    bool play(const QString& path) override;
    bool loads(const QString& path) override;

private:
    struct Sound;

    // The MIME types of the audio the backend decodes, asked on the first look.
    std::optional<QStringList> m_types;
    std::map<QString, std::unique_ptr<Sound>> m_sounds;
    // The failures already logged, by their message.
    QSet<QString> m_told;
};
