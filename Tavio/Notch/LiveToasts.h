#pragma once

#include <QWidget>

#include <functional>

class Assistant;
class Defaults;
class ToastStackView;
struct ToastActions;

// The toast panel's root view: the cards of the assistant's stack, on the side of
// "toast.left", whose actions are the assistant's operations. While the pointer is over the
// cards none expires; leaving gives each timed card its full time again.
class LiveToasts : public QWidget {
    Q_OBJECT
public:
    LiveToasts(Assistant& assistant, Defaults& defaults, bool reduceMotion,
        std::function<void(double)> onHeight, QWidget* parent = nullptr);
    ~LiveToasts() override;

    ToastStackView& stackView() const { return *m_stack; }
    // The card actions bound to the assistant.
    static ToastActions actions(Assistant& assistant, Defaults& defaults);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Assistant& m_assistant;
    Defaults& m_defaults;
    ToastStackView* m_stack;
};
