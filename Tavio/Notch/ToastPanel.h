#pragma once

#include <QPainterPath>
#include <QWidget>

class Panel;
class XcbDisplay;

// The borderless window of the toast cards: a status-level panel above the others, on every
// desktop, that never takes the keyboard. Where no compositing manager runs it is cut to the
// cards' shape. Its frame is set by the toast controller.
class ToastPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToastPanel(XcbDisplay& display, QWidget* parent = nullptr);
    ~ToastPanel() override;

    // Makes the view the panel's content, filling it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // The shape of the cards, in the panel's coordinates.
    void setShape(const QPainterPath& shape);
    // Whether the window is cut to its shape (no compositing manager on X11): the cards then
    // cast no shadow.
    bool masked() const { return m_masked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Panel* m_panel;
    QWidget* m_content = nullptr;
    bool m_masked;
};
