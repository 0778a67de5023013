#pragma once

#include <QList>
#include <QString>

#include <optional>

// Raw values of enumerations: fromString<E>(raw) gives the case, or nothing. Each header with
// such an enumeration declares this template again and specialises it.
template<typename E> std::optional<E> fromString(const QString& raw);

// The state of the assistant's LED face.
enum class Mood { idle, blink, happy, think, listen, cloud, rec, alert, sleep };

// The raw value: "idle", "rec"…
QString toString(Mood mood);
// Exact, case-sensitive match of a raw value.
template<> std::optional<Mood> fromString<Mood>(const QString& text);
QList<Mood> allMoods();

// Whether the face blinks and moves its gaze in this mood.
bool canBlink(Mood mood);

// One mood's face in the 200 x 120 point canvas, origin at the top left.
struct FaceGeometry {
    double leftEyeX;
    double rightEyeX;
    double eyeY;
    double eyeWidth;
    double eyeHeight;
    double eyeRadius;
    // 0 small smile, 1 wide smile, 2 short flat, 3 open ring, 4 none.
    quint8 mouth;
    // 0 none, 1 flat lid over the top, 2 rounded lid rising from below.
    quint8 lid;
    bool sleepMark;

    bool operator==(const FaceGeometry& other) const = default;
};

// Inside a QWidget, call it as ::geometry(mood): QWidget::geometry() hides it.
FaceGeometry geometry(Mood mood);

// An opaque sRGB colour, kept free of QtGui.
struct MoodColor {
    quint8 red;
    quint8 green;
    quint8 blue;

    // "#FFB347".
    QString hex() const;
    bool operator==(const MoodColor& other) const = default;
};

MoodColor color(Mood mood);
// A short French name, for the face's accessible label.
QString caption(Mood mood);
// The French line under the face and in the menu-bar header.
QString statusLine(Mood mood);
