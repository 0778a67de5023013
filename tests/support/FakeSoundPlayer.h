#pragma once

#include "Platform/SoundPlayer.h"

#include <QFileInfo>
#include <QStringList>

// Records the files it was asked to play; a file loads when it exists and is not empty.
class FakeSoundPlayer final : public SoundPlayer {
public:
    bool play(const QString& path) override
    {
        if (!loads(path))
            return false;
        m_played.append(path);
        return true;
    }
    bool loads(const QString& path) override
    {
        const QFileInfo file(path);
        return file.isFile() && file.size() > 0;
    }
    const QStringList& played() const { return m_played; }
    // The played files' names without folder nor extension ("Glass").
    QStringList names() const
    {
        QStringList result;
        for (const QString& path : m_played)
            result.append(QFileInfo(path).completeBaseName());
        return result;
    }
    void clear() { m_played.clear(); }

private:
    QStringList m_played;
};
