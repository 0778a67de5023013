/*
 * Builds the widgets of four forms on top of one LauncherForms model that holds the values. User
 * input goes into the model through its setters and slots, and the model's change signals bring
 * the widgets up to date, so a body can be created at any moment and still show the current state.
 * The two bodies about a pending script or link throw away their content and build it again on a
 * signal, while the link and reminder bodies keep their widgets and copy values in both
 * directions. Those two compare before copying, which keeps an edit from echoing back and forth.
 */
#include "Tavio/Launcher/LauncherFormBodies.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Launch/ReminderWording.h"
#include "Tavio/Launcher/LauncherBodyParts.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherPalette.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/Layouts.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using LauncherBodyParts::label;

namespace {

constexpr int padding = 18;

// The divider, then a padded content stack; what stays below is empty.
QVBoxLayout* frame(QWidget& body, int spacing)
{
    // The outer layout is installed on the body and has no margins, so the divider runs edge to
    // edge while the padding applies to the content alone. The returned layout belongs to the
    // outer one; callers fill it but don't delete it.
    auto* outer = new QVBoxLayout(&body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(LauncherBodyParts::divider(&body));
    auto* content = new QVBoxLayout;
    content->setContentsMargins(padding, padding, padding, padding);
    content->setSpacing(spacing);
    outer->addLayout(content);
    // Takes the spare height, so the content keeps its own height at the top when the body is
    // taller than the form.
    outer->addStretch(1);
    return content;
}

// The field surface behind the address field and the date picker.
QString fieldStyle(const QString& type)
{
    const QColor& surface = LauncherPalette::surface;
    const QColor& ink = LauncherPalette::ink;
    // The type name becomes the style sheet's selector, so the rule reaches widgets of that class
    // and not others. The placeholders are filled in order: %1 the class, %2 to %4 the surface
    // colour, %5 to %7 the ink.
    return u"%1 { background: rgb(%2, %3, %4); color: rgb(%5, %6, %7); border: none; "
           "border-radius: 8px; padding: 10px; }"_s.arg(type)
               .arg(surface.red())
               .arg(surface.green())
               .arg(surface.blue())
               .arg(ink.red())
               .arg(ink.green())
               .arg(ink.blue());
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* caption = label(text, 11, QFont::DemiBold, LauncherPalette::quiet, parent);
    caption->setWordWrap(false);
    return caption;
}

} // namespace

QString ArgumentBody::separatorHint()
{
    return u"Sépare les valeurs par «  |  »"_s;
}

ArgumentBody::ArgumentBody(LauncherForms& forms, QWidget* parent)
    : QWidget(parent)
    , m_forms(forms)
{
    setObjectName(u"argumentBody"_s);
    m_content = frame(*this, 4);
    // Both signals lead to the same rebuild because this body serves scripts and links alike. The
    // direct call at the end is needed too: what was pending before construction sends no signal.
    connect(&forms, &LauncherForms::pendingScriptChanged, this, &ArgumentBody::rebuild);
    connect(&forms, &LauncherForms::pendingLinkChanged, this, &ArgumentBody::rebuild);
    rebuild();
}

// Starts from an empty layout each time, so nothing of the previous script or link remains. A
// pending script wins over a pending link, and with neither the content stays empty, as after
// LauncherForms::backToSearch.
void ArgumentBody::rebuild()
{
    Layouts::clear(*m_content);
    const QColor& quiet = LauncherPalette::quiet;
    auto line = [&](const QString& text, const QString& name) {
        QLabel* shown = label(text, 11, QFont::Normal, quiet, this);
        shown->setObjectName(name);
        m_content->addWidget(shown);
    };
    auto title = [&](const QString& text) {
        QLabel* shown = label(text, 14, QFont::Medium, LauncherPalette::ink, this);
        shown->setObjectName(u"formTitle"_s);
        m_content->addWidget(shown);
    };
    if (const std::optional<ScriptCommand>& script = m_forms.pendingScript()) {
        title(script->title);
        if (script->description)
            line(*script->description, u"formDescription"_s);
        for (const ScriptArgument& argument : script->arguments) {
            QString text = u"· "_s + argument.placeholder;
            if (argument.optional)
                text += u" (facultatif)"_s;
            // An argument with a fixed set of values lists their titles. An optional argument with
            // placeholder "Cible" and choices "Test" and "Démo" reads "· Cible (facultatif) :
            // Test, Démo".
            if (!argument.data.isEmpty()) {
                QStringList titles;
                for (const ScriptArgument::Choice& choice : argument.data)
                    titles.append(choice.title);
                text += u" : "_s + titles.join(u", "_s);
            }
            line(text, u"formArgument"_s);
        }
        // The separator matters from two arguments on; with a single one there is nothing to
        // separate, so the hint is left out.
        if (script->arguments.size() >= 2)
            line(separatorHint(), u"formHint"_s);
    } else if (const std::optional<QuickLink>& link = m_forms.pendingLink()) {
        title(link->name);
        // An address can be far longer than the panel is wide, so it gets an eliding label instead
        // of the plain one used for the other lines.
        auto* url = new ElidedLabel(link->url, this);
        url->setObjectName(u"formURL"_s);
        url->setFont(LauncherBodyParts::font(11));
        QPalette palette = url->palette();
        palette.setColor(QPalette::WindowText, quiet);
        url->setPalette(palette);
        m_content->addWidget(url);
        if (link->argumentNames().size() >= 2)
            line(separatorHint(), u"formHint"_s);
    }
}

ConfirmBody::ConfirmBody(LauncherForms& forms, QWidget* parent)
    : QWidget(parent)
    , m_forms(forms)
{
    setObjectName(u"confirmBody"_s);
    m_content = frame(*this, 0);
    connect(&forms, &LauncherForms::pendingScriptChanged, this, &ConfirmBody::rebuild);
    rebuild();
}

void ConfirmBody::rebuild()
{
    Layouts::clear(*m_content);
    // The button belonged to the content just cleared. Resetting the pointer before the early
    // return keeps keyPressEvent from using it when no script is pending.
    m_launch = nullptr;
    const std::optional<ScriptCommand>& script = m_forms.pendingScript();
    if (!script)
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* question = label(
        u"Ça déploie en production : lancer ?"_s, 14, QFont::DemiBold, LauncherPalette::ink, this);
    question->setObjectName(u"confirmQuestion"_s);
    texts->addWidget(question);
    QLabel* title = label(script->title, 12, QFont::Normal, LauncherPalette::quiet, this);
    title->setObjectName(u"formTitle"_s);
    texts->addWidget(title);
    row->addLayout(texts, 1);

    auto* cancel = new QPushButton(u"Annuler"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    // Inside a dialog, an auto-default button that has the focus takes over Return. Switching that
    // off leaves Return to the launch button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, &m_forms, &LauncherForms::backToSearch);
    row->addWidget(cancel, 0, Qt::AlignVCenter);
    m_launch = new QPushButton(u"Lancer"_s, this);
    m_launch->setObjectName(u"launchButton"_s);
    m_launch->setDefault(true);
    connect(m_launch, &QPushButton::clicked, &m_forms, &LauncherForms::confirmScript);
    row->addWidget(m_launch, 0, Qt::AlignVCenter);
    m_content->addLayout(row);
}

// Goes through the button's click rather than calling the model, so key and mouse share one path
// to confirmScript. The handled key stops here; other keys, and Return while there is no button,
// take the normal route of QWidget.
void ConfirmBody::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_launch) {
        m_launch->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

NewLinkBody::NewLinkBody(LauncherForms& forms, QWidget* parent)
    : QWidget(parent)
    , m_forms(forms)
{
    setObjectName(u"newLinkBody"_s);
    QVBoxLayout* content = frame(*this, 8);
    content->addWidget(caption(u"Adresse"_s, this), 0, Qt::AlignLeft);

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"newURLField"_s);
    m_field->setPlaceholderText(
        u"https://… — {argument} pour un texte à saisir, {clipboard} pour le presse-papiers"_s);
    m_field->setFont(LauncherBodyParts::font(15));
    m_field->setStyleSheet(fieldStyle(u"QLineEdit"_s));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, LauncherPalette::quiet);
    m_field->setPalette(palette);
    // The text is set before the connections below exist, so filling in the model's address is not
    // mistaken for typing.
    m_field->setText(forms.newURL());
    content->addWidget(m_field);

    // textEdited reports the user's edits and not setText, so an address copied in from the model
    // doesn't come back to it as an edit.
    connect(m_field, &QLineEdit::textEdited, &forms, &LauncherForms::setNewURL);
    connect(&forms, &LauncherForms::newURLChanged, this, [this] {
        // Only a change from elsewhere is copied: the cursor stays where the user types.
        if (m_field->text() != m_forms.newURL())
            m_field->setText(m_forms.newURL());
    });
}

NewReminderBody::NewReminderBody(LauncherForms& forms, QWidget* parent)
    : QWidget(parent)
    , m_forms(forms)
    , m_shown(forms.clock().now())
{
    setObjectName(u"newReminderBody"_s);
    QVBoxLayout* content = frame(*this, 8);
    content->addWidget(caption(u"Quand"_s, this));

    m_picker = new QDateTimeEdit(this);
    m_picker->setObjectName(u"reminderPicker"_s);
    m_picker->setDisplayFormat(u"dd/MM/yyyy HH:mm"_s);
    m_picker->setCalendarPopup(true);
    m_picker->setLocale(QLocale(QLocale::French, QLocale::France));
    // The floor is the moment this body was built and doesn't move while it is shown. Setting it
    // can change the picker's own value, which is why the connection to the model is made further
    // down: otherwise that change would overwrite the model's due moment.
    m_picker->setMinimumDateTime(m_shown);
    m_picker->setFont(LauncherBodyParts::font(13));
    m_picker->setStyleSheet(fieldStyle(u"QDateTimeEdit"_s));
    m_picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    content->addWidget(m_picker);

    m_preview = label({}, 13, QFont::DemiBold, LauncherPalette::ink, this);
    m_preview->setObjectName(u"reminderPreview"_s);
    content->addWidget(m_preview);
    QLabel* hint = label(u"Ou écris le moment avec le texte : « Ombrine demain 8h30 »."_s, 11,
        QFont::Normal, LauncherPalette::quiet, this);
    hint->setObjectName(u"formHint"_s);
    content->addWidget(hint);

    // Compares instants in milliseconds, so the same moment expressed in two time zones counts as
    // equal and isn't written back.
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& chosen) {
        if (chosen.toMSecsSinceEpoch() != m_forms.newReminderDue().toMSecsSinceEpoch())
            m_forms.setNewReminderDue(chosen);
    });
    connect(&forms, &LauncherForms::newReminderDueChanged, this, &NewReminderBody::follow);
    // The signal comes on a change only, so the moment already in the model has to be fetched once
    // by hand. The picker and the preview must both exist by now, since follow writes to them.
    follow();
}

void NewReminderBody::follow()
{
    const QDateTime& due = m_forms.newReminderDue();
    // A moment set from the text may lie before the picker's floor: the picker shows its floor
    // and the model keeps the typed moment, which its save checks.
    if (due.isValid() && due.toMSecsSinceEpoch() != m_picker->dateTime().toMSecsSinceEpoch()) {
        // Without the blocker, a due moment below the floor would be raised by the picker,
        // reported through dateTimeChanged and stored in the model in place of the typed one.
        const QSignalBlocker blocker(m_picker);
        m_picker->setDateTime(due);
    }
    // Worded from the model's moment and not the picker's, so the preview shows what would be
    // saved even when the picker stands at its floor. An invalid moment empties it.
    m_preview->setText(due.isValid()
            ? u"→ "_s + reminderWhen(due, m_forms.clock().now(), Calendar::current())
            : QString());
}
