#include "Assistant/Mood.h"

QString toString(Mood mood)
{
    switch (mood) {
    case Mood::idle:
        return QStringLiteral("idle");
    case Mood::blink:
        return QStringLiteral("blink");
    case Mood::happy:
        return QStringLiteral("happy");
    case Mood::think:
        return QStringLiteral("think");
    case Mood::listen:
        return QStringLiteral("listen");
    case Mood::cloud:
        return QStringLiteral("cloud");
    case Mood::rec:
        return QStringLiteral("rec");
    case Mood::alert:
        return QStringLiteral("alert");
    case Mood::sleep:
        break;
    }
    return QStringLiteral("sleep");
}

QList<Mood> allMoods()
{
    return { Mood::idle, Mood::blink, Mood::happy, Mood::think, Mood::listen, Mood::cloud,
        Mood::rec, Mood::alert, Mood::sleep };
}

template<> std::optional<Mood> fromString<Mood>(const QString& text)
{
    for (Mood mood : allMoods())
        if (toString(mood) == text)
            return mood;
    return std::nullopt;
}

bool canBlink(Mood mood)
{
    return mood != Mood::blink && mood != Mood::happy && mood != Mood::sleep;
}

FaceGeometry geometry(Mood mood)
{
    switch (mood) {
    case Mood::idle:
        break;
    case Mood::blink:
        return { 44, 120, 44, 36, 8, 4, 0, 0, false };
    case Mood::happy:
        return { 44, 120, 16, 36, 58, 16, 1, 2, false };
    case Mood::think:
    case Mood::cloud:
        return { 54, 128, 8, 32, 48, 14, 2, 0, false };
    case Mood::listen:
        return { 40, 116, 12, 44, 60, 20, 2, 0, false };
    case Mood::rec:
        return { 44, 120, 16, 36, 58, 16, 2, 1, false };
    case Mood::alert:
        return { 38, 118, 10, 44, 62, 22, 3, 0, false };
    case Mood::sleep:
        return { 44, 120, 50, 36, 6, 3, 4, 0, true };
    }
    return { 44, 120, 16, 36, 58, 16, 0, 0, false };
}

QString MoodColor::hex() const
{
    return QStringLiteral("#%1%2%3")
        .arg(uint(red), 2, 16, QLatin1Char('0'))
        .arg(uint(green), 2, 16, QLatin1Char('0'))
        .arg(uint(blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

MoodColor color(Mood mood)
{
    switch (mood) {
    case Mood::cloud:
        return { 92, 225, 230 };
    case Mood::rec:
        return { 180, 140, 255 };
    case Mood::alert:
        return { 255, 107, 94 };
    case Mood::sleep:
        return { 110, 98, 87 };
    case Mood::idle:
    case Mood::blink:
    case Mood::happy:
    case Mood::think:
    case Mood::listen:
        break;
    }
    return { 255, 179, 71 };
}

QString caption(Mood mood)
{
    switch (mood) {
    case Mood::idle:
        return QStringLiteral("Là");
    case Mood::blink:
        return QStringLiteral("Clignement");
    case Mood::happy:
        return QStringLiteral("Content");
    case Mood::think:
        return QStringLiteral("Réfléchit");
    case Mood::listen:
        return QStringLiteral("Écoute");
    case Mood::cloud:
        return QStringLiteral("Demande au cloud");
    case Mood::rec:
        return QStringLiteral("Enregistre");
    case Mood::alert:
        return QStringLiteral("Alerte");
    case Mood::sleep:
        break;
    }
    return QStringLiteral("Dort");
}

QString statusLine(Mood mood)
{
    switch (mood) {
    case Mood::idle:
    case Mood::blink:
        return QStringLiteral("tout reste sur cet ordinateur");
    case Mood::happy:
        return QStringLiteral("c'est fait");
    case Mood::think:
        return QStringLiteral("le modèle local réfléchit");
    case Mood::listen:
        return QStringLiteral("j'écoute, la transcription reste sur cet ordinateur");
    case Mood::cloud:
        return QStringLiteral("une question part vers le cloud");
    case Mood::rec:
        return QStringLiteral("j'enregistre ton temps");
    case Mood::alert:
        return QStringLiteral("j'ai besoin de toi");
    case Mood::sleep:
        break;
    }
    return QStringLiteral("en veille");
}
