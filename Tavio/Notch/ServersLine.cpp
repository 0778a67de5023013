/*
 * Writes the state of the servers once, from the problems given to the constructor; there is no
 * update, so a new state takes a new widget. Servers turns the problems into a text and an
 * optional link, and the link decides the structure: a bare label without one, the same label
 * inside a button with one.
 */
#include "Tavio/Notch/ServersLine.h"

#include "Platform/Workspace.h"
#include "Sources/Servers.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// A label-only button: the text wraps like a label's, and the whole of it takes the click.
class TextButton final : public QAbstractButton {
public:
    explicit TextButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        // Buttons paint on the Button role, which their labels would inherit: keep the labels'
        // own text colours.
        setBackgroundRole(QPalette::Window);
    }

protected:
    // The base class leaves painting abstract, so an override is required; it is empty because the
    // child label does all the drawing.
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

ServersLine::ServersLine(
    const QList<TavioNotification>& problems, Workspace& workspace, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"serversLine"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const std::optional<QUrl> link = Servers::link(problems);
    const QColor color
        = link || !problems.isEmpty() ? NotchColors::warmRed : NotchColors::white(0.55);
    QLabel* text = NotchText::label(
        Servers::line(problems), 12, QFont::Normal, color, u"serversText"_s, this);
    text->setWordWrap(true);
    // Wrapped text gets two lines at most: a line spacing of 15 caps the label at 30.
    text->setMaximumHeight(2 * text->fontMetrics().lineSpacing());
    if (!link) {
        row->addWidget(text);
        return;
    }
    auto* button = new TextButton(this);
    button->setObjectName(u"serversButton"_s);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(u"Ouvrir la surveillance des sites"_s);
    button->setAccessibleName(Servers::line(problems));
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    // The label was created as a child of the row; it moves into the button, which then covers its
    // whole area and receives the clicks.
    text->setParent(button);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text);
    // The address is copied, but the workspace is held by reference and must outlive this widget.
    connect(button, &QAbstractButton::clicked, this,
        [&workspace, url = *link] { workspace.open(url); });
    row->addWidget(button);
}
