#pragma once

#include "Notifications/SourcesConfig.h"
#include "Notifications/ToastStack.h"
#include "Tavio/Notch/ToastActions.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QVariantAnimation;
class ToastCard;

// The toast cards: the first three cards of the stack, 8 apart, and a button counting the
// folded rest ("folded"), padded 16 on every side in a column 372 wide, aligned to the side of
// the screen they sit on. Cards enter from their edge with a fade and a spring and leave with
// a fade; with reduced motion they only fade, in 0.15 s. The pointer entering or leaving the
// whole stack reaches actions.hover; the stack's natural height reaches onHeight.
class ToastStackView : public QWidget {
    Q_OBJECT
public:
    ToastStackView(const ToastStack& stack, bool left, const ToastActions& actions,
        bool reduceMotion, QWidget* parent = nullptr);
    ~ToastStackView() override;

    static constexpr int stackWidth = 372;
    static constexpr int padding = 16;
    static constexpr int spacing = 8;
    static constexpr int springMs = 350;
    static constexpr int reducedMs = 150;

    void setStack(const ToastStack& stack);
    // The sources' settings the cards' source lines read; applied at the next stack.
    void setSources(const SourcesConfig& sources) { m_sources = sources; }
    const ToastStack& stack() const { return m_stack; }
    void setLeft(bool left);
    bool left() const { return m_left; }
    // Whether the cards cast their shadows (not where the window is cut to their shape).
    void setShadows(bool shadows);
    // Ends the running animation at its end.
    void finishAnimations();
    bool animating() const;

    // The height the stack takes, padding included; what onHeight receives.
    int naturalHeight() const { return m_height; }
    // What the stack draws now, cards and folded button, in this view's coordinates.
    QPainterPath shape() const;
    // The shown cards, in stack order.
    QList<ToastCard*> cards() const;
    ToastCard* card(const QString& id) const;
    QAbstractButton* foldedButton() const { return m_folded; }

    // Receives the natural height at first layout and at each change.
    std::function<void(double)> onHeight = [](double) {};

Q_SIGNALS:
    // The drawn shape moved or changed.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Motion {
        QPointer<QWidget> widget;
        QPoint from;
        QPoint to;
        double fadeFrom = 1;
        double fadeTo = 1;
    };
    void layoutStack(bool animate);
    void step(double progress);
    void finished();
    void place(QWidget* widget, const QPoint& at, double fade);
    const QImage& shadowFor(const QSize& size);

    ToastStack m_stack;
    SourcesConfig m_sources;
    bool m_left;
    ToastActions m_actions;
    bool m_reduceMotion;
    bool m_shadows = true;
    bool m_inside = false;
    int m_height = -1;

    QList<ToastCard*> m_cards;
    QList<QPointer<ToastCard>> m_leaving;
    QAbstractButton* m_folded;
    double m_foldedFade = 0;
    QVariantAnimation* m_motion;
    QList<Motion> m_motions;
    QHash<quint64, QImage> m_shadowCache;
};
