#pragma once

#include "Notifications/TavioNotification.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;
class QWidget;
class SoundPlayer;

// The alert sounds: a chosen sound per notification level, found by name (the file name
// without its extension) in the sound folders, the application's own folder first. Lives on
// the GUI thread.
class Sounds {
public:
    // The user defaults of the levels' chosen sounds.
    static inline const QString dotKey = QStringLiteral("sound.dot");
    static inline const QString glanceKey = QStringLiteral("sound.glance");
    static inline const QString interruptKey = QStringLiteral("sound.interrupt");
    // The interrupt level's sound when none is stored (the freedesktop theme's).
    static inline const QString interruptDefault = QStringLiteral("message-new-instant");
    // What the chooser asks for: the formats the desktop's players all read.
    static inline const QString pickMessage = QStringLiteral(
        "Choisis un son (wav, ogg, mp3 ou aiff). Garde-le court : une ou deux secondes.");
    // The chooser's filter, for the formats of the message.
    static inline const QString pickFilter
        = QStringLiteral("Sons (*.wav *.ogg *.oga *.mp3 *.aiff *.aif)");

    Sounds(SoundPlayer& player, Defaults& defaults);

    // The folders searched, in order; the first is the only one written to. Resolved at each
    // call from HOME and the support folder.
    static QStringList folders();
    // Whether a file counts as a sound, by the MIME type of its extension alone.
    static bool isSound(const QString& fileName);

    // The level's chosen sound name, read at each call; "" for none.
    QString chosen(Level level) const;
    // Plays the sound of that name from its start; nothing for "" or a name without a file
    // the player can load.
    void play(const QString& name);
    // Every sound name of the folders, once each: folder by folder, each in the natural order
    // of the file names.
    QStringList available() const;
    // Copies an audio file into the application's folder, over one of the same file name, and
    // gives its sound name. The copy is written beside under a temporary name and renamed over
    // the old file, so a failed import leaves the earlier sound whole. Throws MessageFailure (in
    // French) and copies nothing when the file is no sound the player can load.
    QString importSound(const QString& path);
    // Lets the user choose a file and imports it; nothing when the user cancels or the import
    // fails.
    std::optional<QString> pickAndImport(QWidget* parent = nullptr);

private:
    std::optional<QString> find(const QString& name) const;

    SoundPlayer& m_player;
    Defaults& m_defaults;
    // Name → the file it resolved to, so that ringing costs no folder scan.
    QHash<QString, QString> m_files;
};
