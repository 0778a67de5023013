#pragma once

#include <QWidget>

class Clock;
class Defaults;
class SettingsOpener;

// The first week's card of "Ma journée": what the assistant does in four lines, "J’ai compris"
// that hides it for good and "Réglages…" that opens the settings on their general section. It
// follows the two defaults of the welcome as they change.
class WelcomeCard : public QWidget {
    Q_OBJECT
public:
    // settings: absent, "Réglages…" beeps.
    WelcomeCard(
        Defaults& defaults, Clock& clock, SettingsOpener* settings, QWidget* parent = nullptr);

    // Shows or hides the card from the defaults and the time now.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Defaults& m_defaults;
    Clock& m_clock;
    SettingsOpener* m_settings;
};
