/*
 * Draws the pieces that the chat's body puts together: a turn's bubble, the chip of the attached
 * capture and one segment of the model switch. They know nothing of the chat: they are given
 * values and report clicks by signals, leaving the owner to act. A bubble is fixed once built, so
 * a changed turn needs a new one, whereas the chip can be given another file and a segment
 * repaints itself from its checked state.
 */
#include "Tavio/Launcher/LauncherChatParts.h"

#include "Tavio/Launcher/LauncherPalette.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Support/Symbols.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using LauncherBodyParts::label;

namespace {

// Returns the label it was given, so that it can wrap the call that creates one.
QLabel* selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The image scaled to fill the frame, cut to it, with rounded corners.
QPixmap thumbnail(const QImage& image, const QSize& frame, double radius, double ratio)
{
    // The drawing is done in device pixels: a frame of 34 by 22 at a ratio of 2 becomes 68 by 44,
    // and a radius of 4 becomes 8.
    const QSize pixels = frame * ratio;
    const QImage filled
        = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out(pixels);
    // A new pixmap's content is undefined, and the corners outside the clip are never painted, so
    // they must be cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(), QSizeF(pixels)), radius * ratio, radius * ratio);
    painter.setClipPath(path);
    // Centres the image, with a negative offset on the side that overflows. A 1920 by 1080 image
    // scaled for 68 by 44 is 78 by 44, so it starts at -5 and loses 5 pixels at the left and at
    // the right.
    painter.drawImage(
        QPointF((pixels.width() - filled.width()) / 2.0, (pixels.height() - filled.height()) / 2.0),
        filled);
    painter.end();
    // Set only after painting: a painter opened on a pixmap that already had the ratio would scale
    // these device coordinates a second time.
    out.setDevicePixelRatio(ratio);
    return out;
}

} // namespace

ChatBubble::ChatBubble(const Turn& turn, Provider provider, QWidget* parent)
    : QWidget(parent)
{
    const QColor& quiet = LauncherPalette::quiet;
    // A user's turn shows its text alone, pushed to the right by the stretch, and returns early:
    // its actions, buttons and source are not drawn. Any other role takes the layout further down.
    if (turn.role() == Turn::Role::user) {
        setObjectName(u"userBubble"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        auto* surface = new RoundedSurface(LauncherPalette::surface, 12, this);
        surface->setObjectName(u"userSurface"_s);
        surface->setMaximumWidth(userWidth);
        auto* inside = new QVBoxLayout(surface);
        inside->setContentsMargins(12, 7, 12, 7);
        QLabel* text = selectable(label(turn.text, 13, QFont::Normal, quiet, surface));
        text->setObjectName(u"turnText"_s);
        // A wrapped label asks for a narrow width: a short question keeps its one line.
        const int room = userWidth - 24;
        // Measured with the label's own font and wrapped at the room left by the two side margins
        // of 12. A text 80 wide gets a minimum of 81, the extra pixel keeping a rounded width from
        // wrapping the last word, and a long text is capped at the room.
        text->setMinimumWidth(std::min(room,
            text->fontMetrics()
                    .boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, turn.text)
                    .width()
                + 1));
        inside->addWidget(text);
        row->addWidget(surface);
        return;
    }

    setObjectName(u"assistantBubble"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Every trace line, repeats included: two calls of the same action are two lines.
    for (const QString& action : turn.actions) {
        QLabel* trace = label(action, 12, QFont::Normal, quiet, this);
        trace->setObjectName(u"traceLine"_s);
        column->addWidget(trace);
    }
    // A turn without text counts as still being answered, so the waiting line can stand under
    // trace lines that are already there.
    if (turn.text.isEmpty()) {
        QLabel* waiting = label(thinking(provider), 13, QFont::Normal, quiet, this);
        waiting->setObjectName(u"thinkingLine"_s);
        column->addWidget(waiting);
    } else {
        QLabel* text = selectable(label(turn.text, 14, QFont::Normal, LauncherPalette::ink, this));
        text->setObjectName(u"turnText"_s);
        column->addWidget(text);
    }
    if (!turn.buttons.isEmpty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 2, 0, 0);
        buttons->setSpacing(6);
        for (const FamilyButton& button : turn.buttons) {
            auto* pill = new Pill(button.title, this);
            pill->setObjectName(u"answerButton"_s);
            // The button is captured by copy, because the turn is only borrowed for the
            // constructor and may be gone by the time of the click.
            connect(pill, &Pill::clicked, this, [this, button] { Q_EMIT buttonClicked(button); });
            buttons->addWidget(pill);
        }
        // Takes the spare width, so the buttons keep to the left at their own size.
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    if (turn.source) {
        QLabel* source = label(u"Source : "_s + *turn.source, 11, QFont::Normal, quiet, this);
        source->setObjectName(u"sourceLine"_s);
        column->addWidget(source);
    }
}

QString ChatBubble::thinking(Provider provider)
{
    return provider == Provider::claude ? u"Claude réfléchit…"_s : u"Je réfléchis…"_s;
}

CaptureChip::CaptureChip(QWidget* parent)
    : RoundedSurface(LauncherPalette::surface, 8, parent)
{
    setObjectName(u"captureChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    m_thumbnail = new QLabel(this);
    m_thumbnail->setObjectName(u"captureThumbnail"_s);
    // The fixed size is also the frame that setFile() cuts the image to, so it holds before any
    // layout has run.
    m_thumbnail->setFixedSize(34, 22);
    row->addWidget(m_thumbnail);
    row->addWidget(
        label(u"Capture"_s, 12, QFont::Normal, LauncherPalette::ink, this), 0, Qt::AlignVCenter);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(u"removeCapture"_s);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Symbols::icon(u"xmark"_s, LauncherPalette::quiet));
    m_remove->setIconSize(QSize(10, 10));
    // The button has only an icon, so this name is what a screen reader can announce.
    m_remove->setAccessibleName(u"Retirer la capture"_s);
    m_remove->setToolTip(u"Retirer la capture"_s);
    m_remove->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    // Passes the click on without touching the file or hiding the chip; that is left to whoever
    // listens.
    connect(m_remove, &QToolButton::clicked, this, &CaptureChip::removeClicked);
    row->addWidget(m_remove);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CaptureChip::setFile(const QUrl& file)
{
    QImageReader reader(file.toLocalFile());
    // Must come before read(), which then applies the orientation stored in the file, so a photo
    // taken sideways appears upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A missing or unreadable file, or a URL that is not local, gives a null image. The chip then
    // keeps its word and its remove button, so the attachment can still be taken off.
    if (image.isNull()) {
        m_thumbnail->clear();
        m_thumbnail->hide();
        return;
    }
    // Drawn for the current screen's pixel ratio; on a screen with another ratio, the pixmap stays
    // as it is until the next setFile().
    m_thumbnail->setPixmap(thumbnail(image, m_thumbnail->size(), 4, devicePixelRatioF()));
    m_thumbnail->show();
}

bool CaptureChip::hasThumbnail() const
{
    // Asks whether the thumbnail itself was hidden, not whether it is on screen: isVisible() would
    // also be false whenever the chip or a parent is hidden.
    return !m_thumbnail->isHidden();
}

ProviderSegment::ProviderSegment(Provider provider, QWidget* parent)
    : QAbstractButton(parent)
    , m_provider(provider)
{
    setObjectName(provider == Provider::claude ? u"providerClaude"_s : u"providerLocal"_s);
    setText(title(provider));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(LauncherBodyParts::font(12, QFont::DemiBold));
    // Follows checks made by a click and by setChecked() alike. The bolder text is wider, so the
    // layout is asked to read sizeHint() again.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        setFont(LauncherBodyParts::font(12, checked ? QFont::DemiBold : QFont::Normal));
        updateGeometry();
    });
    setFont(LauncherBodyParts::font(12));
}

QString ProviderSegment::title(Provider provider)
{
    return provider == Provider::claude ? u"Claude"_s : u"Sur cet ordinateur"_s;
}

QColor ProviderSegment::selectedFill(Provider provider)
{
    return provider == Provider::claude ? LauncherPalette::claudeSegment()
                                        : LauncherPalette::localSegment;
}

// Leaves 12 pixels at each side of the text and 5 above and below: a text of 40 by 15 asks for 64
// by 25. The size policy is fixed, so this is the size the segment gets. It uses the current font
// and therefore changes with the check.
QSize ProviderSegment::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 24, metrics.height() + 10 };
}

// Paints the whole button without the style. An unchecked segment draws only its text, so the
// switch's own surface shows behind it.
void ProviderSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, selectedFill(m_provider));
    }
    painter.setFont(font());
    painter.setPen(LauncherPalette::ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
