#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class Panel;
class XcbDisplay;

// The borderless window over the top of the screen that hosts the notch view: a status-level
// panel, translucent and dark, that takes the keyboard only when a click lands in a text
// input, and leaves the focus of the active application alone otherwise. Its frame is set by
// the notch sizer.
class NotchPanel : public QWidget {
    Q_OBJECT
public:
    explicit NotchPanel(XcbDisplay& display, QWidget* parent = nullptr);
    ~NotchPanel() override;

    // Makes the view the panel's content, filling it, in place of the one before (deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // The shape the content draws, in the panel's coordinates: the window is cut to it where
    // no compositing manager runs.
    void setShape(const QPainterPath& shape);

    // Whether the panel has the keyboard now.
    bool hasKeyboard() const;
    // Takes the keyboard, as a click in a text input does.
    void takeKeyboard();
    // Gives the keyboard up and stays on screen.
    void giveUpKeyboard();

    // Whether a click on that widget of the panel takes the keyboard: it or one of its parents
    // is a text input.
    static bool isTextInput(const QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Panel* m_panel;
    QPointer<QWidget> m_content;
};
