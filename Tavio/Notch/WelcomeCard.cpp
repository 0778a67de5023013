/*
 * Builds the welcome text and its two buttons once; after that only the card's visibility changes.
 * The first button writes a default and does not hide the card itself: the changed signal of the
 * defaults leads to refresh, which asks Welcome::isVisible with the time now. The defaults and the
 * clock are held by reference and must outlive the card.
 */
#include "Tavio/Notch/WelcomeCard.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Notifications/Welcome.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Support/SettingsOpener.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* label(const QString& text, int pixelSize, bool semibold, const QColor& color,
    const QString& name, QWidget* parent)
{
    return NotchText::label(
        text, pixelSize, semibold ? QFont::DemiBold : QFont::Normal, color, name, parent);
}

} // namespace

WelcomeCard::WelcomeCard(
    Defaults& defaults, Clock& clock, SettingsOpener* settings, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_settings(settings)
{
    setObjectName(u"welcomeCard"_s);
    setAccessibleName(Welcome::title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(
        label(Welcome::title, 13, true, NotchColors::white(0.96), u"welcomeTitle"_s, this));
    for (const QString& line : Welcome::lines) {
        QLabel* shown = label(line, 12, false, NotchColors::white(0.55), u"welcomeLine"_s, this);
        // Wrapped, so a long line makes the card taller instead of wider.
        shown->setWordWrap(true);
        column->addWidget(shown);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 2, 0, 0);
    auto* understood = new Pill(u"J’ai compris"_s, this);
    understood->setObjectName(u"welcomeDismiss"_s);
    connect(understood, &QPushButton::clicked, this,
        [this] { m_defaults.set(Welcome::dismissedKey, true); });
    buttons->addWidget(understood);
    auto* settingsButton = new QPushButton(u"Réglages…"_s, this);
    settingsButton->setObjectName(u"welcomeSettings"_s);
    settingsButton->setFlat(true);
    settingsButton->setCursor(Qt::PointingHandCursor);
    QFont font = settingsButton->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    settingsButton->setFont(font);
    settingsButton->setStyleSheet(
        u"QPushButton { color: rgba(255, 255, 255, 140); border: none; background: transparent; }"_s);
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        // Tested at the click; without an opener the beep is the only answer.
        if (m_settings)
            m_settings->show(SettingsSection::general);
        else
            QApplication::beep();
    });
    buttons->addWidget(settingsButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Reacts to the two welcome keys, whoever wrote them, and ignores the rest. Nothing here
    // watches the clock: a change due to time alone appears when refresh runs next.
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == Welcome::sinceKey || key == Welcome::dismissedKey)
            refresh();
    });
    // The signal reports later changes only, so the starting state is set here.
    refresh();
}

void WelcomeCard::refresh()
{
    setVisible(Welcome::isVisible(m_defaults, m_clock.now()));
}

void WelcomeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The background is drawn here, under the child widgets, which paint after their parent.
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, NotchColors::white(0.06));
}
