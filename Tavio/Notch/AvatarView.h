#pragma once

#include "Assistant/Mood.h"
#include "Base/Clock.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <memory>

class Delay;
class QVariantAnimation;
class Scheduler;

// Dark lines over the face that leave squares of two thirds of the pitch lit: an LED matrix.
// Takes no pointer events.
class LEDGrid : public QWidget {
    Q_OBJECT
public:
    explicit LEDGrid(double pitch, QWidget* parent = nullptr);

    double pitch() const { return m_pitch; }
    void setPitch(double pitch);

    // The bars a third of the pitch wide, every pitch from the top left, over that size. Empty
    // for a pitch that is not above 0.
    static QPainterPath path(const QSizeF& size, double pitch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_pitch;
    // The bars drawn once for the size, pitch and pixel ratio they were drawn at.
    QImage m_cache;
    double m_cachePitch = 0;
};

// The assistant's LED face: two eyes and a mouth glowing in the mood's colour, seen through an
// LEDGrid, 200 x 120 at scale 1. A mood change moves the shapes and the colour to the new mood;
// while the mood lets it and the face is shown, it blinks now and then, sometimes twice, and
// sometimes glances aside.
class AvatarView : public QWidget {
    Q_OBJECT
public:
    explicit AvatarView(
        Mood mood, double scale = 1, bool mouthOpen = false, QWidget* parent = nullptr);
    ~AvatarView() override;

    Mood mood() const { return m_mood; }
    void setMood(Mood mood);
    double scale() const { return m_scale; }
    // The face's size follows its scale.
    void setScale(double scale);
    bool mouthOpen() const { return m_mouthOpen; }
    void setMouthOpen(bool open);

    // Where the idle life waits (the scheduler's clock) and where its chances come from
    // (numbers in [0, 1)); by default the system clock and a random generator. Each round draws,
    // in order: the wait before the blink, the chance of a second blink, the chance of a glance,
    // then for a glance its side and how long it lasts. No random source keeps the one before.
    void setLife(Scheduler& waits, std::function<double()> random);

    static constexpr double faceWidth = 200;
    static constexpr double faceHeight = 120;
    // Below this scale the face casts no glow.
    static constexpr double glowScale = 0.4;
    // The distance between the grid's lines, in pixels: 3 face points, 1.5 pixels at least.
    double gridPitch() const;
    LEDGrid* grid() const { return m_grid; }

    // The idle life's timing, in milliseconds.
    static constexpr int leastRestMs = 3000;
    static constexpr int mostRestMs = 7000;
    static constexpr int closeMs = 70;
    static constexpr int closedMs = 130;
    static constexpr int openMs = 120;
    static constexpr int openedMs = 120;
    static constexpr int secondBlinkMs = 180;
    static constexpr int glanceDelayMs = 400;
    static constexpr int lookMs = 250;
    static constexpr int leastLookHoldMs = 900;
    static constexpr int mostLookHoldMs = 1600;
    static constexpr int lookBackMs = 300;
    static constexpr double lookShift = 6;
    // A mood change: a critically damped spring of 0.35 s response, run this long.
    static constexpr int moodMs = 600;

    // The geometry drawn for a mood: the closed eyes while blinking (when the mood blinks),
    // the eyes moved by look (when it blinks), the ring mouth while the mouth is open.
    static FaceGeometry effectiveGeometry(Mood mood, bool blinking, double look, bool mouthOpen);
    // The face's own state: the eyes are closed for a blink, and the gaze's shift in face points.
    bool blinking() const { return m_blinking; }
    double look() const { return m_look; }
    // Whether the idle life runs.
    bool living() const { return m_living; }
    // What is drawn at this moment, in the middle of an animation too.
    FaceGeometry shownGeometry() const;
    QColor shownColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The eyes closed for a blink; the gaze started to move to that shift.
    void blinked();
    void looked(double look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void startLife();
    void stopLife();
    void wait(int ms, std::function<void()> then);
    double chance();
    void rest();
    void blink(std::function<void()> then);
    void afterBlink();
    void maybeGlance();
    void setBlinking(bool closed, int ms);
    void setLook(double look, int ms);

    Mood m_mood;
    double m_scale;
    bool m_mouthOpen;
    LEDGrid* m_grid;

    // The mood change: from what was drawn to the mood's own face.
    FaceGeometry m_fromGeometry;
    QColor m_fromColor;
    QVariantAnimation* m_moodAnimation;
    // Drawn amounts: 0 open to 1 closed, and the gaze's shift.
    QVariantAnimation* m_blinkAnimation;
    QVariantAnimation* m_lookAnimation;
    bool m_blinking = false;
    double m_look = 0;

    // Until setLife gives the owner's, the face waits on the system's time.
    SystemClock m_ownClock;
    std::unique_ptr<Scheduler> m_ownWaits;
    Scheduler* m_waits;
    std::unique_ptr<Delay> m_lifeStep;
    std::function<double()> m_random;
    bool m_living = false;
};
