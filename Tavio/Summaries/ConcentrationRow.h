#pragma once

#include <QTimer>
#include <QWidget>

class Assistant;
class QHBoxLayout;
class QLabel;

// The day tab's focus row: the lengths to start a period while none runs, else its countdown
// and the stop button. It holds no state of its own: it follows the assistant's concentration.
class ConcentrationRow : public QWidget {
    Q_OBJECT
public:
    // The countdown's amber.
    static inline const QColor amber = QColor(255, 179, 71);

    explicit ConcentrationRow(Assistant& assistant, QWidget* parent = nullptr);

    // The countdown shown, "0:00" once the end has come; empty while no period is set.
    QString countdownText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void add(QWidget* widget, Qt::Alignment alignment, int stretch = 0);
    void rebuild();
    void refreshCountdown();

    Assistant& m_assistant;
    QHBoxLayout* m_layout;
    QLabel* m_countdown = nullptr;
    // Ticks each second while the row is shown and a period is set.
    QTimer m_tick;
};
