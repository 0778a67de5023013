#pragma once

#include "Notifications/InboxGroup.h"
#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"
#include "Tavio/Notch/ToastActions.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// One toast card: the group's mark, the source line with the time and the close button, the
// title, the body and the action buttons, on a dark rounded card 340 wide. A click opens the
// notification; a horizontal drag towards the card's screen edge beyond 70 points dismisses it,
// a shorter one springs back. Children: "close", "open" (the interrupts' "Ouvrir"), "action0",
// "action1"… (one per action).
class ToastCard : public QWidget {
    Q_OBJECT
public:
    // The sources' settings name the push server of an approval request.
    ToastCard(const TavioNotification& item, bool left, const ToastActions& actions,
        const SourcesConfig& sources = {}, QWidget* parent = nullptr);
    ~ToastCard() override;

    static constexpr int cardWidth = 340;
    static constexpr int padding = 12;
    static constexpr int radius = 16;
    static constexpr double dismissDistance = 70;
    static constexpr int dragThreshold = 8;

    // The source line: the family app's name, else the inbox group's title, then the sender,
    // then, for an approval request, where it came from (approvalOrigin), joined by " · "; the
    // parts that are absent or empty are left out.
    static QString origin(const TavioNotification& notification, const SourcesConfig& sources = {});
    // The source line, the title and the body, the empty ones left out, joined by ". ".
    static QString spoken(const TavioNotification& notification, const SourcesConfig& sources = {});
    // Red for interrupts, amber for every other level.
    static QColor accent(const TavioNotification& notification);
    // The symbol of an inbox group's mark ("hammer.fill" for the agent runner).
    static QString groupSymbol(InboxGroup group);
    // The opacity a card's child draws at: its card's, or 1 outside a card.
    static double opacityOf(const QWidget* widget);

    const TavioNotification& item() const { return m_item; }
    // The same card with newer content.
    void setItem(const TavioNotification& item, const SourcesConfig& sources);
    void setLeft(bool left);
    bool left() const { return m_left; }

    // The horizontal drag offset, towards the card's edge only.
    double drag() const { return m_drag; }
    bool hovering() const { return m_hovering; }
    // 1 less the drag's share (|drag| / 200, at most 0.6), times the fade of its entry or exit.
    double opacity() const;
    double fade() const { return m_fade; }
    void setFade(double fade);
    // Where the stack puts the card; the drag moves it from there.
    void setBase(const QPoint& base);
    QPoint base() const { return m_base; }
    // The card's rounded rectangle, in its own coordinates.
    QPainterPath shape() const;

    // The lines as drawn, elided to fit on one line each.
    const QString& shownOrigin() const { return m_shownOrigin; }
    const QString& shownTitle() const { return m_shownTitle; }
    const QString& shownBody() const { return m_shownBody; }
    const QString& shownTime() const { return m_time; }

Q_SIGNALS:
    // The card moved or faded: its shadow and the panel's shape follow.
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void setDrag(double drag);
    void springBack();

    TavioNotification m_item;
    SourcesConfig m_sources;
    bool m_left;
    ToastActions m_actions;
    double m_drag = 0;
    bool m_hovering = false;
    double m_fade = 1;
    QPoint m_base;

    // Layout, in the card's coordinates.
    QString m_shownOrigin;
    QString m_shownTitle;
    QString m_shownBody;
    QString m_time;
    QRect m_originRect;
    QRect m_timeRect;
    QRect m_titleRect;
    QRect m_bodyRect;
    QAbstractButton* m_close = nullptr;
    QList<QAbstractButton*> m_buttons;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt;
    QVariantAnimation* m_spring;
};
