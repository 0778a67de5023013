#pragma once

#include "Assistant/Mood.h"

#include <QWidget>

// The assistant's LED face: two eyes and a mouth glowing in the mood's colour, seen through a
// grid of dark lines, 200 x 120 at scale 1. It does not blink nor move its gaze.
class AvatarView : public QWidget {
    Q_OBJECT
public:
    explicit AvatarView(
        Mood mood, double scale = 1, bool mouthOpen = false, QWidget* parent = nullptr);

    Mood mood() const { return m_mood; }
    void setMood(Mood mood);
    double scale() const { return m_scale; }
    // The face's size follows its scale.
    void setScale(double scale);
    bool mouthOpen() const { return m_mouthOpen; }
    void setMouthOpen(bool open);

    static constexpr double faceWidth = 200;
    static constexpr double faceHeight = 120;
    // Below this scale the face casts no glow.
    static constexpr double glowScale = 0.4;
    // The distance between the grid's lines, in pixels.
    double gridPitch() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Mood m_mood;
    double m_scale;
    bool m_mouthOpen;
};
