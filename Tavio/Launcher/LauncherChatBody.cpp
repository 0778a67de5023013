/*
 * Builds the chat's widgets once, then keeps them in step with the chat and the voice. Clicks go
 * out as calls on the chat, and their effects come back through its signals. A change of turns or
 * of provider makes the bubbles anew, fits the transcript's height and scrolls to its end, while
 * the other signals only update widgets that already exist. No conversation state is kept here:
 * refresh() works out what is visible from the chat and the voice each time it runs.
 */
#include "Tavio/Launcher/LauncherChatBody.h"

#include "Tavio/Launcher/LauncherChat.h"
#include "Tavio/Launcher/LauncherChatParts.h"
#include "Tavio/Launcher/LauncherPalette.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Voice/Voice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The chat and the voice are held by reference and must outlive this widget's use of them. The
// signals are connected only once the widgets exist, because the slots use the member pointers
// without checking them.
AskBody::AskBody(LauncherChat& chat, Voice& voice, QWidget* parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_voice(voice)
{
    setObjectName(u"askBody"_s);
    setFont(LauncherBodyParts::font(13));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The header: the capture, a space, the model switch.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 0, 18, 12);
    header->setSpacing(8);
    m_chip = new CaptureChip(this);
    // Only the attachment is cleared here; the chip itself is hidden when attachmentChanged comes
    // back through followAttachment().
    connect(
        m_chip, &CaptureChip::removeClicked, this, [this] { m_chat.setAttachment(std::nullopt); });
    header->addWidget(m_chip, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* modelSwitch = new RoundedSurface(LauncherPalette::surface, 10, this);
    modelSwitch->setObjectName(u"providerSwitch"_s);
    auto* segments = new QHBoxLayout(modelSwitch);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    m_local = new ProviderSegment(Provider::local, modelSwitch);
    m_claude = new ProviderSegment(Provider::claude, modelSwitch);
    for (ProviderSegment* segment : { m_local, m_claude }) {
        segments->addWidget(segment);
        // A checkable button flips its own check before it emits clicked, so clicking the chosen
        // segment would leave it unchecked. The provider is then unchanged and no providerChanged
        // comes, which is why refresh() is called directly.
        connect(segment, &ProviderSegment::clicked, this, [this, segment] {
            m_chat.setProvider(segment->provider());
            // The model decides: a click on the chosen segment keeps it chosen.
            refresh();
        });
    }
    header->addWidget(modelSwitch, 0, Qt::AlignVCenter);
    outer->addLayout(header);
    outer->addWidget(LauncherBodyParts::divider(this));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    outer->addLayout(column);
    outer->addStretch(1);

    m_transcript = new QScrollArea(this);
    m_transcript->setObjectName(u"transcript"_s);
    // The turns widget follows the viewport's width, so long texts wrap instead of running off to
    // the side, where no scroll bar would reach them.
    m_transcript->setWidgetResizable(true);
    m_transcript->setFrameShape(QFrame::NoFrame);
    m_transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_transcript->viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    m_turns = new QWidget;
    m_turns->setObjectName(u"turns"_s);
    m_turns->setAutoFillBackground(false);
    m_turnsLayout = new QVBoxLayout(m_turns);
    m_turnsLayout->setContentsMargins(0, 0, 0, 0);
    m_turnsLayout->setSpacing(10);
    m_transcript->setWidget(m_turns);
    // Lets eventFilter() see the viewport's own resizes, which this widget's resize events would
    // not report.
    m_transcript->viewport()->installEventFilter(this);
    // Bubbles finish their layout after they are made: each growth keeps the end in view.
    connect(m_transcript->verticalScrollBar(), &QScrollBar::rangeChanged, this,
        [this](int, int maximum) { m_transcript->verticalScrollBar()->setValue(maximum); });
    m_transcript->verticalScrollBar()->setStyleSheet(
        u"QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(201, 191, 178, 90); border-radius: 4px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s);
    column->addWidget(m_transcript);

    m_error = LauncherBodyParts::label({}, 13, QFont::Normal, LauncherPalette::error, this);
    m_error->setObjectName(u"askError"_s);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);
    m_hint = LauncherBodyParts::label(hint(), 13, QFont::Normal, LauncherPalette::quiet, this);
    m_hint->setObjectName(u"askHint"_s);
    column->addWidget(m_hint);

    m_controls = new QWidget(this);
    m_controls->setObjectName(u"askControls"_s);
    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    m_stop = new Pill(u"Stop"_s, LauncherPalette::stop, m_controls);
    m_stop->setObjectName(u"stopButton"_s);
    m_copy = new Pill(u"Copier"_s, m_controls);
    m_copy->setObjectName(u"copyButton"_s);
    m_save = new Pill(u"Enregistrer en .md"_s, m_controls);
    m_save->setObjectName(u"saveButton"_s);
    auto* fresh = new Pill(u"Nouvelle conversation"_s, m_controls);
    fresh->setObjectName(u"newConversationButton"_s);
    for (QWidget* button : { static_cast<QWidget*>(m_stop), static_cast<QWidget*>(m_copy),
             static_cast<QWidget*>(m_save), static_cast<QWidget*>(fresh) })
        controls->addWidget(button);
    controls->addStretch(1);
    // Stop breaks off the answer and the speech; the question then ends as cancelled.
    connect(m_stop, &Pill::clicked, &m_chat, &LauncherChat::stopAnswer);
    connect(m_copy, &Pill::clicked, &m_chat, &LauncherChat::copyAnswer);
    connect(m_save, &Pill::clicked, &m_chat, &LauncherChat::saveConversationAsNote);
    connect(fresh, &Pill::clicked, this, [this] {
        m_chat.newConversation();
        Q_EMIT queryFocusWanted();
    });
    column->addWidget(m_controls);

    // The rebuild comes first, so the transcript already has its new height when refresh() makes
    // it visible.
    connect(&chat, &LauncherChat::turnsChanged, this, [this] {
        rebuildTranscript();
        refresh();
    });
    // The thinking line names the provider chosen now.
    connect(&chat, &LauncherChat::providerChanged, this, [this] {
        rebuildTranscript();
        refresh();
    });
    connect(&chat, &LauncherChat::askingChanged, this, &AskBody::refresh);
    connect(&chat, &LauncherChat::askErrorChanged, this, &AskBody::refresh);
    connect(&chat, &LauncherChat::attachmentChanged, this, &AskBody::followAttachment);
    // Speech can outlast the answer's text, so the buttons follow the voice as well as the chat.
    connect(&voice, &Voice::speakingChanged, this, &AskBody::refresh);
    // The signals tell only of changes, so a chat that already holds turns, an error or a capture
    // is read once here.
    followAttachment();
    rebuildTranscript();
    refresh();
}

QString AskBody::hint()
{
    return u"Pose une question, puis ↵. Ou maintiens Alt+Maj+Espace et parle. Tab revient à la "
           "recherche."_s;
}

// Runs on every change of turns, even when only the last text changed. The labels are new each
// time, so a text selection does not survive, and a reader who had scrolled up is taken back to
// the end.
void AskBody::rebuildTranscript()
{
    // The end marker is made again below along with the bubbles, so the layout must be emptied of
    // everything, not just of turns.
    Layouts::clear(*m_turnsLayout);
    for (const Turn& turn : m_chat.turns()) {
        auto* bubble = new ChatBubble(turn, m_chat.provider(), m_turns);
        connect(bubble, &ChatBubble::buttonClicked, &m_chat, &LauncherChat::open);
        m_turnsLayout->addWidget(bubble);
        // Shown now, not at the next turn of the loop, so that the height below counts it.
        bubble->show();
    }
    // A one-pixel last row. With the layout's spacing of 10 it leaves 11 pixels under the last
    // bubble, and in an empty conversation it is the only content.
    auto* end = new QWidget(m_turns);
    end->setObjectName(u"end"_s);
    end->setFixedHeight(1);
    m_turnsLayout->addWidget(end);
    end->show();
    fitTranscript();
    scrollToEnd();
}

// Gives the turns their full height and the transcript the smaller of that and its limit. Content
// of 180 makes both 180 and nothing scrolls; content of 900 keeps the turns at 900 in a transcript
// of 260, which leaves 640 to scroll. Changing the height resizes the viewport and so leads back
// here through eventFilter(); it settles because the same width gives the same heights.
void AskBody::fitTranscript()
{
    const int width = m_transcript->viewport()->width();
    // With wrapped labels the height depends on the width, and the plain size hint would not match
    // the width really given.
    const int content = m_turns->hasHeightForWidth() ? m_turns->heightForWidth(width)
                                                     : m_turns->sizeHint().height();
    // The scroll area would squeeze the bubbles to its own height: it scrolls instead.
    m_turns->setMinimumHeight(std::max(content, 0));
    // At least one pixel is kept, even when the content measures zero.
    m_transcript->setFixedHeight(std::min(transcriptHeight, std::max(content, 1)));
}

void AskBody::scrollToEnd()
{
    // The range is known once the new bubbles are laid out.
    QScrollBar* bar = m_transcript->verticalScrollBar();
    // This first jump uses the range as it stands, which may still be that of the former bubbles.
    bar->setValue(bar->maximum());
    // Runs once control is back in the event loop. With this as its context, the pending jump is
    // dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* later = m_transcript->verticalScrollBar();
        later->setValue(later->maximum());
    });
}

// Can be called at any time and any number of times, since it only reads the chat and the voice
// and sets the widgets to match.
void AskBody::refresh()
{
    const bool hasTurns = !m_chat.turns().isEmpty();
    const bool asking = m_chat.asking();
    const std::optional<QString>& error = m_chat.askError();
    m_transcript->setVisible(hasTurns);
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    // The hint gives way to an error even when the conversation has no turns.
    m_hint->setVisible(!hasTurns && !error);
    m_controls->setVisible(hasTurns || asking);
    // A finished answer still being read aloud counts as busy: asking is false, speaking is true,
    // and Stop stays in place of the copy and save buttons. The new conversation button is left
    // alone and shows whenever its row does.
    const bool busy = asking || m_voice.speaking();
    m_stop->setVisible(busy);
    m_copy->setVisible(!busy);
    m_save->setVisible(!busy);
    const bool claude = m_chat.provider() == Provider::claude;
    // setChecked() emits toggled but not clicked, so setting the segments here does not call
    // setProvider() again.
    m_local->setChecked(!claude);
    m_claude->setChecked(claude);
}

void AskBody::followAttachment()
{
    const std::optional<QUrl>& attachment = m_chat.attachment();
    // The file is read again at each change of attachment. Without one, the chip is only hidden
    // and keeps its former thumbnail until the next file.
    if (attachment)
        m_chip->setFile(*attachment);
    m_chip->setVisible(attachment.has_value());
}

bool AskBody::eventFilter(QObject* watched, QEvent* event)
{
    // Wrapped bubbles grow taller as the transcript narrows.
    if (watched == m_transcript->viewport() && event->type() == QEvent::Resize)
        fitTranscript();
    // The resize is only observed: passing it on lets the scroll area handle it as usual.
    return QWidget::eventFilter(watched, event);
}
