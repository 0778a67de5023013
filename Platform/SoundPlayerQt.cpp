#include "Platform/SoundPlayerQt.h"

#include <QAudioOutput>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QUrl>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSound, "fr.vun.tavio.sound")

namespace {

// The types of the shared MIME database that carry each codec: the backend names codecs and
// containers, a file's content gives a MIME type.
QStringList typesOf(QMediaFormat::AudioCodec codec)
{
    switch (codec) {
    case QMediaFormat::AudioCodec::Wave:
        return { u"audio/x-wav"_s };
    case QMediaFormat::AudioCodec::Vorbis:
        return { u"audio/x-vorbis+ogg"_s };
    case QMediaFormat::AudioCodec::Opus:
        return { u"audio/x-opus+ogg"_s };
    case QMediaFormat::AudioCodec::FLAC:
        return { u"audio/flac"_s, u"audio/x-flac+ogg"_s };
    case QMediaFormat::AudioCodec::MP3:
        return { u"audio/mpeg"_s };
    case QMediaFormat::AudioCodec::AAC:
        return { u"audio/aac"_s, u"audio/mp4"_s };
    case QMediaFormat::AudioCodec::WMA:
        return { u"audio/x-ms-wma"_s };
    default:
        return {};
    }
}

QStringList decodedTypes()
{
    QStringList names;
    QMediaFormat format; // its queries are not const
    for (const QMediaFormat::AudioCodec codec : format.supportedAudioCodecs(QMediaFormat::Decode))
        names += typesOf(codec);
    for (const QMediaFormat::FileFormat container :
        format.supportedFileFormats(QMediaFormat::Decode))
        names.append(QMediaFormat(container).mimeType().name());
    // By the database's own names, which an alias ("audio/wav") is not.
    const QMimeDatabase database;
    QStringList types;
    for (const QString& name : std::as_const(names)) {
        const QMimeType type = database.mimeTypeForName(name);
        if (type.isValid() && type.name().startsWith(u"audio/") && !types.contains(type.name()))
            types.append(type.name());
    }
    return types;
}

// The media player's own warnings repeat, several at each sound, what its error tells once
// (no sound server, no device): they are kept out unless the user's logging rules ask for them.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void quietPlayer(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.multimedia.player") == 0)
        category->setEnabled(QtWarningMsg, false);
}

void quietPlayerOnce()
{
    static const bool installed = [] {
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            previousFilter = QLoggingCategory::installFilter(&quietPlayer);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

struct SoundPlayerQt::Sound {
    // The output outlives the player that plays into it.
    QAudioOutput output;
    QMediaPlayer player;
    // The file as it was when loaded: a file replaced under the same path is loaded again.
    QDateTime modified;
    qint64 size = 0;
};

// The media backend starts on the first sound, not with the application.
SoundPlayerQt::SoundPlayerQt()
{
    quietPlayerOnce();
}

SoundPlayerQt::~SoundPlayerQt() = default;

bool SoundPlayerQt::loads(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForData(&file);
    if (!m_types)
        m_types = decodedTypes();
    for (const QString& decoded : std::as_const(*m_types))
        if (type.inherits(decoded))
            return true;
    return false;
}

bool SoundPlayerQt::play(const QString& path)
{
    if (!loads(path)) {
        qCWarning(lcSound, "Tavio: son illisible %s", qPrintable(path));
        return false;
    }
    const QFileInfo info(path);
    std::unique_ptr<Sound>& sound = m_sounds[path];
    if (!sound || sound->modified != info.lastModified() || sound->size != info.size()) {
        sound = std::make_unique<Sound>();
        sound->modified = info.lastModified();
        sound->size = info.size();
        sound->player.setAudioOutput(&sound->output);
        QObject::connect(&sound->player, &QMediaPlayer::errorOccurred, &sound->player,
            [this, path](QMediaPlayer::Error, const QString& message) {
                // Once for each cause: without a sound server every sound fails alike.
                if (m_told.contains(message))
                    return;
                m_told.insert(message);
                qCWarning(lcSound, "Tavio: le son %s n'a pas pu être joué : %s", qPrintable(path),
                    qPrintable(message));
            });
        sound->player.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    sound->player.stop();
    sound->player.setPosition(0);
    sound->player.play();
    return true;
}
