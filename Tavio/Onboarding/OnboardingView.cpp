/*
 * Builds the window's widgets once, then fills them from the model. Nearly every change takes one
 * path: a button calls a model action, the model signals, and refresh() sets the texts, marks and
 * visibility again from the whole state. The pairing state picks the face, the title, the main
 * button's label and what that button does. The usage journal stands apart: its box and the
 * recorder keep each other in step through refreshJournal().
 */
#include "Tavio/Onboarding/OnboardingView.h"

#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Onboarding/ChecklistRow.h"
#include "Tavio/Onboarding/OnboardingPalette.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Tools/UsageRecorder.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

using Pairing = OnboardingModel::Pairing;
using State = OnboardingModel::Pairing::State;

namespace {

constexpr double cornerRadius = 18;
constexpr double faceScale = 0.6;

// The black rounded panel the face glows on.
class FacePanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 22, 22);
        painter.fillPath(path, Qt::black);
    }
};

// One key's label on its cap.
class Keycap final : public QLabel {
public:
    Keycap(const QString& key, QWidget* parent)
        : QLabel(key, parent)
    {
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, OnboardingPalette::ink);
        setPalette(palette);
        setContentsMargins(7, 3, 7, 3);
        setAlignment(Qt::AlignCenter);
    }

protected:
    // Paints the cap first, then lets QLabel draw the text over it.
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own: Qt allows only one
            // active painter on a widget.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // The pen is centred on the path, so a path at 0.5 puts the 1-pixel line on 0 to 1,
            // inside the widget. Without the inset half of it would be cut off.
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.fillPath(path, OnboardingPalette::keycap);
            painter.setPen(QPen(OnboardingPalette::line, 1));
            painter.drawPath(path);
        }
        QLabel::paintEvent(event);
    }
};

// The small turning arc of the waiting state.
class Spinner final : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(12, 12);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        // A loop count of -1 repeats until stop(): one turn a second.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation runs only while the arc is shown, so a hidden spinner asks for no repaints.
    void showEvent(QShowEvent*) override { m_turn->start(); }
    void hideEvent(QHideEvent*) override { m_turn->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(OnboardingPalette::quiet, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // minus sign makes the arc turn clockwise: at 90 degrees the start is -1440, which is six
        // o'clock.
        const int start = int(-m_turn->currentValue().toDouble() * 16);
        // The inset of 1.5 leaves room for the pen, which reaches 0.8 to each side of the arc. The
        // span of 270 * 16 leaves a quarter of the circle open.
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), start, 270 * 16);
    }

private:
    QVariantAnimation* m_turn;
};

} // namespace

// Layout and fixed texts are set here; what depends on the state is left empty until the refresh()
// at the end. The recorder is fetched once, so one made later reaches only a view built after it.
OnboardingView::OnboardingView(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_usage(model.usage())
{
    setObjectName(u"onboardingView"_s);
    setFixedSize(width, height);
    // Dark, whatever the desktop's theme: the box and the focus ring take these too.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, OnboardingPalette::ink);
    palette.setColor(QPalette::Text, OnboardingPalette::ink);
    palette.setColor(QPalette::Window, OnboardingPalette::background);
    palette.setColor(QPalette::Base, OnboardingPalette::keycap);
    palette.setColor(QPalette::Button, OnboardingPalette::keycap);
    palette.setColor(QPalette::ButtonText, OnboardingPalette::ink);
    palette.setColor(QPalette::Highlight, OnboardingPalette::amber);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(18);

    // The face, out of the screen reader's way.
    auto* facePanel = new FacePanel(this);
    facePanel->setObjectName(u"facePanel"_s);
    m_face = new AvatarView(mood(m_model.pairing()), faceScale, false, facePanel);
    m_face->setObjectName(u"face"_s);
    m_face->setAccessibleName(QString());
    const QSize faceSize = m_face->sizeHint();
    // The face is placed by hand, without a layout: the 40 and 28 added here are twice the offsets
    // of the move below, so a face of its hinted size has 20 pixels on each side and 14 above and
    // below.
    facePanel->setFixedSize(faceSize + QSize(40, 28));
    m_face->move(20, 14);
    column->addWidget(facePanel, 0, Qt::AlignHCenter);

    // The text column.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    m_title
        = NotchText::label(QString(), 22, QFont::Bold, OnboardingPalette::ink, u"title"_s, this);
    m_title->setAlignment(Qt::AlignCenter);
    texts->addWidget(m_title);

    m_intro = NotchText::label(
        QString(), 13, QFont::Normal, OnboardingPalette::quiet, u"intro"_s, this);
    m_intro->setAlignment(Qt::AlignCenter);
    m_intro->setWordWrap(true);
    m_intro->setText(u"Salut "_s + m_model.name()
        + u" ! Je vis dans l'encoche. Ton navigateur s'ouvre, tu cliques « Connecter Tavio », "
          u"et Orbeline me dit le reste : tes notifications, tes liens."_s);
    texts->addWidget(m_intro);

    m_checklist = new QWidget(this);
    m_checklist->setObjectName(u"checklist"_s);
    auto* rows = new QVBoxLayout(m_checklist);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // The empty button text leaves this row without a button, so it is not among the connections
    // below. The hub and notifications rows get their texts in refresh().
    m_hubRow = new ChecklistRow(u"hub"_s, QString(), m_checklist);
    m_notificationsRow = new ChecklistRow(u"notifications"_s, u"Autoriser"_s, m_checklist);
    m_soundsRow = new ChecklistRow(u"sounds"_s, u"Choisir"_s, m_checklist);
    m_dayRow = new ChecklistRow(u"day"_s, u"Voir"_s, m_checklist);
    m_soundsRow->setText(u"Choisir tes sons"_s);
    m_dayRow->setText(u"Voir « Ma journée » dans l'encoche"_s);
    for (ChecklistRow* row : { m_hubRow, m_notificationsRow, m_soundsRow, m_dayRow })
        rows->addWidget(row);
    connect(m_notificationsRow->button(), &QPushButton::clicked, this,
        [this] { m_model.allowNotifications(); });
    connect(m_soundsRow->button(), &QPushButton::clicked, this, [this] { m_model.pickSounds(); });
    connect(m_dayRow->button(), &QPushButton::clicked, this, [this] { m_model.showDay(); });
    texts->addWidget(m_checklist);

    // The status line, one element for the screen reader, which reads each announcement.
    m_status = new QWidget(this);
    m_status->setObjectName(u"status"_s);
    auto* statusLine = new QHBoxLayout(m_status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->setSpacing(6);
    m_spinner = new Spinner(m_status);
    m_spinner->setObjectName(u"spinner"_s);
    m_statusText = NotchText::label(
        QString(), 13, QFont::Medium, OnboardingPalette::quiet, u"statusText"_s, m_status);
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignCenter);
    // The spinner and its short text sit in the middle; a failure's text takes the width.
    m_statusLeft = new QSpacerItem(0, 0);
    m_statusRight = new QSpacerItem(0, 0);
    statusLine->addSpacerItem(m_statusLeft);
    statusLine->addWidget(m_spinner, 0, Qt::AlignVCenter);
    statusLine->addWidget(m_statusText, 1);
    statusLine->addSpacerItem(m_statusRight);
    texts->addWidget(m_status);
    m_address = new QLineEdit(this);
    m_address->setObjectName(u"address"_s);
    // A read-only field rather than a label: the address can be selected and copied, but not
    // changed.
    m_address->setReadOnly(true);
    m_address->setAccessibleName(u"Adresse de la page Orbeline"_s);
    texts->addWidget(m_address);

    // The launcher's keys, fixed: they do not follow a recorded shortcut.
    auto* keys = new QWidget(this);
    keys->setObjectName(u"keys"_s);
    keys->setAccessibleName(u"Alt Espace ouvre le lanceur"_s);
    auto* keyLine = new QHBoxLayout(keys);
    keyLine->setContentsMargins(0, 0, 0, 0);
    keyLine->setSpacing(6);
    keyLine->addStretch();
    keyLine->addWidget(new Keycap(u"Alt"_s, keys));
    keyLine->addWidget(new Keycap(u"Espace"_s, keys));
    keyLine->addWidget(NotchText::label(u"ouvre le lanceur"_s, 12, QFont::Normal,
                           OnboardingPalette::quiet, u"keysText"_s, keys),
        0);
    keyLine->addStretch();
    texts->addWidget(keys);

    // The usage journal's opt-in; its label wraps, and clicking it toggles the box.
    auto* journalLine = new QHBoxLayout;
    journalLine->setSpacing(8);
    m_journal = new QCheckBox(this);
    m_journal->setObjectName(u"journal"_s);
    m_journalText = NotchText::label(
        QString(), 11, QFont::Normal, OnboardingPalette::quiet, u"journalText"_s, this);
    m_journalText->setWordWrap(true);
    m_journalText->setText(u"Tenir un journal d'usage (des comptes seulement : ce que tu ouvres "
                           u"sans moi, les recherches sans résultat). Chaque semaine tu peux "
                           u"l'envoyer à Nilo, d'un clic."_s);
    // The box has no text of its own, so the screen reader gets the label's.
    m_journal->setAccessibleName(m_journalText->text());
    m_journalText->installEventFilter(this);
    journalLine->addWidget(m_journal, 0, Qt::AlignTop);
    journalLine->addWidget(m_journalText, 1);
    texts->addLayout(journalLine);
    texts->addStretch(1);
    column->addLayout(texts, 1);
    // Hears a click on the box as well as the toggle() from eventFilter(). refreshJournal() blocks
    // this signal, so only the user's changes reach the recorder.
    connect(m_journal, &QCheckBox::toggled, this, [this](bool on) {
        if (m_usage)
            m_usage->setEnabled(on);
    });
    if (m_usage)
        connect(m_usage, &UsageRecorder::enabledChanged, this, &OnboardingView::refreshJournal);
    refreshJournal();

    // The bottom bar.
    auto* bar = new QHBoxLayout;
    m_later = new QPushButton(u"Plus tard"_s, this);
    m_later->setObjectName(u"later"_s);
    m_later->setFlat(true);
    m_later->setCursor(Qt::PointingHandCursor);
    QFont laterFont = m_later->font();
    laterFont.setPixelSize(12);
    m_later->setFont(laterFont);
    // %1 becomes the quiet colour's name in the #rrggbb form that style sheets read.
    m_later->setStyleSheet(
        u"QPushButton { border: none; background: transparent; color: %1; padding: 4px 2px; }"_s
            .arg(OnboardingPalette::quiet.name()));
    m_main = new Pill(QString(), OnboardingPalette::amber, this);
    m_main->setObjectName(u"main"_s);
    bar->addWidget(m_later);
    bar->addStretch();
    bar->addWidget(m_main);
    column->addLayout(bar);
    connect(m_later, &QPushButton::clicked, this, [this] { m_model.finish(); });
    connect(m_main, &QPushButton::clicked, this, &OnboardingView::runMain);

    // The four state signals share one slot: refresh() reads everything again, so their order does
    // not matter.
    connect(&m_model, &OnboardingModel::pairingChanged, this, &OnboardingView::refresh);
    connect(
        &m_model, &OnboardingModel::notificationsAllowedChanged, this, &OnboardingView::refresh);
    connect(&m_model, &OnboardingModel::soundsPickedChanged, this, &OnboardingView::refresh);
    connect(&m_model, &OnboardingModel::daySeenChanged, this, &OnboardingView::refresh);
    connect(&m_model, &OnboardingModel::announced, this, &OnboardingView::announce);
    refresh();
}

std::optional<QString> OnboardingView::connectedUser() const
{
    const Pairing& pairing = m_model.pairing();
    if (!pairing.is(State::paired) || pairing.text == OnboardingModel::noUser)
        return std::nullopt;
    return pairing.text;
}

// The switch has no default, so a compiler that checks enum switches can point out a state added
// later. Idle and paired share the happy face.
Mood OnboardingView::mood(const Pairing& pairing)
{
    switch (pairing.state) {
    case State::waiting:
        return Mood::think;
    case State::failed:
        return Mood::alert;
    case State::idle:
    case State::paired:
        break;
    }
    return Mood::happy;
}

// Must agree with runMain(): the first three labels go with connect(), the last one with finish().
QString OnboardingView::mainLabel(const Pairing& pairing)
{
    switch (pairing.state) {
    case State::idle:
        return u"Se connecter avec Orbeline"_s;
    case State::waiting:
        return u"Rouvrir la page Orbeline"_s;
    case State::failed:
        return u"Réessayer"_s;
    case State::paired:
        break;
    }
    return u"C'est parti"_s;
}

// Serves both the main button and the Return key. While waiting it calls connect() again, which
// expects a new link state and opens the page once more.
void OnboardingView::runMain()
{
    if (m_model.pairing().is(State::paired))
        m_model.finish();
    else
        m_model.connect();
}

// Takes the size as a parameter, so paintEvent() can ask for an outline one pixel smaller than the
// widget.
QPainterPath OnboardingView::outline(const QSizeF& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    return path;
}

// Sets every part that depends on the model, whatever changed, so it can run at any time and any
// number of times. The journal's box is left to refreshJournal().
void OnboardingView::refresh()
{
    const Pairing& pairing = m_model.pairing();
    const bool paired = pairing.is(State::paired);
    m_face->setMood(mood(pairing));
    m_title->setText(paired ? u"Encore trois petites choses"_s : u"Connecte-toi à Orbeline"_s);
    // The introduction and the checklist take turns: one of them is visible in any state.
    m_intro->setVisible(!paired);
    m_checklist->setVisible(paired);

    const std::optional<QString> user = connectedUser();
    m_hubRow->setText(
        user ? u"Orbeline est connecté (%1)"_s.arg(*user) : u"Orbeline est connecté"_s);
    // Done without a check, because the checklist is visible only once paired.
    m_hubRow->setDone(true);
    const bool allowed = m_model.notificationsAllowed();
    const bool refused = m_model.notificationsRefused();
    m_notificationsRow->setText(refused
            ? u"Notifications : à autoriser dans les paramètres du système"_s
            : u"Autoriser les notifications (je me tais pendant ta Concentration)"_s);
    m_notificationsRow->setDone(allowed);
    // Where the desktop refuses, a request would change nothing: the button goes and the row's
    // text points to the system settings instead.
    m_notificationsRow->setButtonWanted(!allowed && !refused);
    m_soundsRow->setDone(m_model.soundsPicked());
    m_dayRow->setDone(m_model.daySeen());

    QString status;
    QColor color = OnboardingPalette::quiet;
    if (pairing.is(State::waiting)) {
        status = u"En attente de la connexion…"_s;
    } else if (pairing.is(State::failed)) {
        // A failure without a message of its own reads "La connexion n'a pas abouti. Orbeline n'a
        // pas répondu.", the same sentence the model announces.
        status = u"La connexion n'a pas abouti. "_s + pairing.text;
        color = OnboardingPalette::failure;
    }
    const bool waiting = pairing.is(State::waiting);
    m_spinner->setVisible(waiting);
    // While waiting, the spacers push from both sides and the text keeps to its own width on one
    // line, which centres it with the spinner. Otherwise the spacers take nothing, and the text
    // may spread and wrap.
    for (QSpacerItem* side : { m_statusLeft, m_statusRight })
        side->changeSize(0, 0, waiting ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    m_statusText->setSizePolicy(
        waiting ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_statusText->setWordWrap(!waiting);
    // changeSize() does not tell the layout, which would go on using the old spacer sizes without
    // this.
    m_status->layout()->invalidate();
    m_statusText->setText(status);
    m_statusText->setVisible(!status.isEmpty());
    QPalette palette = m_statusText->palette();
    palette.setColor(QPalette::WindowText, color);
    m_statusText->setPalette(palette);
    // Replaces whatever announce() left here, with an empty name when idle or paired.
    m_status->setAccessibleName(status);
    m_address->setText(pairing.address);
    // Shows an address longer than the field from its beginning.
    m_address->setCursorPosition(0);
    m_address->setVisible(!pairing.address.isEmpty());

    m_main->setText(mainLabel(pairing));
    // The labels differ in length, so the bar's layout has to ask for the button's size again.
    m_main->updateGeometry();
}

// Runs at construction and whenever the recorder's setting changes. Without a recorder the box is
// greyed and unchecked.
void OnboardingView::refreshJournal()
{
    // setChecked() would emit toggled and send the value straight back to the recorder it came
    // from.
    const QSignalBlocker blocker(m_journal);
    m_journal->setEnabled(m_usage != nullptr);
    m_journal->setChecked(m_usage && m_usage->enabled());
}

// The text stays as the status line's accessible name until the next refresh(). The name is set
// before the event is sent, so that a reader asking for it on the alert finds the new text.
void OnboardingView::announce(const QString& text)
{
    // No announcement request in this Qt: the status line takes the text and raises an alert.
    m_status->setAccessibleName(text);
    QAccessibleEvent alert(m_status, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel smaller and shifted by half a pixel, the border stays whole at the edges: at a
    // width of 400 the path runs from 0.5 to 399.5 and its line covers 0 to 400.
    const QPainterPath path = outline(QSizeF(size()) - QSizeF(1, 1)).translated(0.5, 0.5);
    painter.fillPath(path, OnboardingPalette::background);
    painter.setPen(QPen(OnboardingPalette::line, 1));
    painter.drawPath(path);
}

// Qt hands a key up to here when the focused child does not accept it. Escape does the same as
// "Plus tard", and Return the same as the main button; other keys go on to the base class.
void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_model.finish();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runMain();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Makes the journal's text act as the box's label. A disabled box, which means no recorder, leaves
// the click alone.
bool OnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_journalText && event->type() == QEvent::MouseButtonRelease
        && m_journal->isEnabled()) {
        // toggle() emits toggled just as a click on the box does, so the recorder hears of it the
        // same way.
        m_journal->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
