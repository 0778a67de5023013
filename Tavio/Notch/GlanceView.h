#pragma once

#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Assistant;
class Pill;
class QLabel;

// The glance under the notch: the notification's title and detail line, then the buttons of
// its kind. It only draws and dispatches: every button calls an assistant operation, which
// clears or replaces the glance.
class GlanceView : public QWidget {
    Q_OBJECT
public:
    GlanceView(Assistant& assistant, TavioNotification item, QWidget* parent = nullptr);

    // What decides the buttons, tested in this order.
    enum class Kind { approvalAsk, reminder, odrinTask, summary, fold, other };
    static Kind kind(const Assistant& assistant, const TavioNotification& item);

    // One button of the row, left to right.
    struct Button {
        QString title;
        std::optional<QColor> fill = std::nullopt;
        QString toolTip = {};
        std::function<void()> action = {};
    };
    // The buttons the notification gets; their actions act on the assistant.
    static QList<Button> buttons(Assistant& assistant, const TavioNotification& item);

    // The least width that shows the row's buttons whole beside some of the title: the shape
    // widens past its own least width for it.
    static double leastWidth(Assistant& assistant, const TavioNotification& item);
    // The room kept for the title at least.
    static constexpr int leastTitleWidth = 80;

    // The source (with an approval's origin after it), the sender and the body, the absent and
    // empty ones left out, joined with " · ".
    static QString detail(const TavioNotification& item, const SourcesConfig& sources);

    const TavioNotification& item() const { return m_item; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    // The row's buttons, left to right (named "glanceButton0", "glanceButton1"…).
    const QList<Pill*>& pills() const { return m_pills; }

private:
    Assistant& m_assistant;
    const TavioNotification m_item;
    QLabel* m_title;
    QLabel* m_detail;
    QList<Pill*> m_pills;
};
