#pragma once

#include "Tavio/Launch/Pins.h"

#include <QWidget>

class QHBoxLayout;

// The pinned links as a row of capsules that scrolls sideways; each opens its link, and its
// context menu unpins it. Takes no space without a pinned link.
class PinnedLinksRow : public QWidget {
    Q_OBJECT
public:
    PinnedLinksRow(Pins& pins, PinServices services, QWidget* parent = nullptr);

private:
    void rebuild();
    void showMenu(const QuickLink& link, QWidget* button, const QPoint& at);

    Pins& m_pins;
    PinServices m_services;
    QHBoxLayout* m_row;
    QWidget* m_strip = nullptr;
};
