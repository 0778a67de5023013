/*
 * Builds the voice settings: when and how spoken replies are given, then the microphone and the
 * dictation command. Controls start from the stored defaults and write each user change straight
 * back, so there is no save step. Two parts change after construction: the list of system voices,
 * refilled by fillVoices(), and the permission rows, which refreshPermissions() recomputes when a
 * window gains focus, the dictation command changes or access was asked for. Voice, audio,
 * recognizer and workspace may each be null, and the controls that need them are then disabled or
 * do nothing.
 */
#include "Tavio/Settings/VoicePane.h"

#include "Base/Defaults.h"
#include "Platform/AudioCapture.h"
#include "Platform/CommandRecognizer.h"
#include "Platform/Workspace.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Voice/Voice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using SettingsStyle::button;
using SettingsStyle::line;

// The slider counts hundredths.
constexpr int steps = 100;

// What the offline engine is made of, with the pages of its parts.
struct Credit {
    QString text, url;
};
const QList<Credit> credits = {
    { u"Voix Sarmenta (Solvène) — moteur "_s, {} },
    { u"eSpeak NG"_s, u"https://github.com/espeak-ng/espeak-ng"_s },
    { u" ("_s, {} },
    { u"GPL-3.0"_s, u"https://www.gnu.org/licenses/gpl-3.0.html"_s },
    { u"), avec sa voix et son dictionnaire français."_s, {} },
};

// The credits with their links in the window's tint, which Markdown links would not take.
QString creditsHtml()
{
    QString html;
    for (const Credit& part : credits) {
        // Both branches escape the text, as the label reads the result as rich text. The three
        // values go to a single arg() call, which replaces them in one pass, so a percent sign in
        // an address is not taken for a placeholder.
        if (part.url.isEmpty())
            html += part.text.toHtmlEscaped();
        else
            html += u"<a href=\"%1\" style=\"color: %2; text-decoration: none\">%3</a>"_s.arg(
                part.url.toHtmlEscaped(), Palette::amber.name(), part.text.toHtmlEscaped());
    }
    return html;
}

} // namespace

VoicePane::VoicePane(Voice* voice, AudioCapture* audio, const Recognizer* recognizer,
    Workspace* workspace, Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_voice(voice)
    , m_audio(audio)
    , m_recognizer(recognizer)
    , m_workspace(workspace)
    , m_defaults(defaults)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(general());
    column->addWidget(microphone());
    // Comes after microphone(), which creates the status labels and buttons that this call shows
    // or hides.
    refreshPermissions();
    // A permission given elsewhere shows when the user comes back.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // The window is null when the focus leaves the application; only a gain of focus is worth
        // a new look.
        if (window)
            refreshPermissions();
    });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == CommandRecognizer::key)
            refreshPermissions();
    });
}

QString VoicePane::label(const SystemVoiceInfo& voice)
{
    return voice.name + u" ("_s + voice.locale + u')';
}

// Writes a list of arguments as one editable line. Parts with a space or a quote, and empty ones,
// are wrapped in quotes, and a quote inside is written three times, the notation
// QProcess::splitCommand reads as one literal quote. So the parts rec, my file and a"b give: rec
// "my file" "a"""b".
QString VoicePane::commandLine(const QStringList& parts)
{
    QStringList quoted;
    for (const QString& part : parts) {
        const bool plain = !part.isEmpty() && std::none_of(part.begin(), part.end(), [](QChar c) {
            return c.isSpace() || c == u'"';
        });
        if (plain)
            quoted.append(part);
        else
            quoted.append(u'"' + QString(part).replace(u"\""_s, u"\"\"\""_s) + u'"');
    }
    return quoted.join(u' ');
}

QComboBox* VoicePane::picker(const QString& key, const QString& standard,
    const QList<std::pair<QString, QString>>& entries, const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& [title, value] : entries)
        box->addItem(title, value);
    // A stored value that no entry has selects none, and stays stored.
    box->setCurrentIndex(box->findData(m_defaults.string(key).value_or(standard)));
    // activated fires for the user's choices only, unlike currentIndexChanged, so selecting an
    // entry from code never overwrites the stored value. The value is read from the box at that
    // moment, which also covers entries added after this call.
    connect(box, &QComboBox::activated, this,
        [this, box, key](int index) { m_defaults.set(key, box->itemData(index).toString()); });
    return box;
}

QWidget* VoicePane::general()
{
    auto* section = new FormSection;
    section->addRow(new Row(u"Me répondre à voix haute"_s,
        u"Par défaut, Tavio répond à voix haute quand tu lui as parlé, et en silence quand tu as tapé."_s,
        picker(replyKey, u"voice"_s,
            { { u"Quand je parle"_s, u"voice"_s }, { u"Toujours"_s, u"always"_s },
                { u"Jamais"_s, u"never"_s } },
            u"reply"_s)));

    m_voicePicker = picker(Voice::voiceKey, QString(),
        { { u"Sarmenta (Solvène)"_s, QString() },
            { u"La meilleure voix du système installée"_s, u"best"_s } },
        u"voiceID"_s);
    // Needs m_voicePicker to be set. The picker was built with the two fixed entries alone, so a
    // stored system voice can only be selected once this has added it.
    fillVoices();
    // The synthesizer answers on its own time: its voices join the list when they come.
    if (m_voice)
        connect(m_voice, &Voice::voicesChanged, this, &VoicePane::fillVoices);
    // The desktop's voices tell no quality, so the way to a better one always shows.
    auto* voiceRow = new Row(u"Voix"_s,
        u"Pour une voix plus naturelle : ajoute une voix française à speech-dispatcher, par exemple celles de RHVoice ou d'espeak-ng (paquet speech-dispatcher-espeak-ng)."_s,
        m_voicePicker);
    voiceRow->setObjectName(u"voiceRow"_s);
    section->addRow(voiceRow);

    auto* creditsLine = new QLabel(creditsHtml());
    creditsLine->setObjectName(u"credits"_s);
    creditsLine->setTextFormat(Qt::RichText);
    creditsLine->setWordWrap(true);
    creditsLine->setFont(SettingsStyle::caption(creditsLine->font()));
    creditsLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    creditsLine->setContentsMargins(10, 2, 10, 4);
    QPalette colours = creditsLine->palette();
    colours.setColor(QPalette::WindowText, Palette::quiet);
    creditsLine->setPalette(colours);
    // QLabel does not open links itself by default; it emits this signal, and the workspace opens
    // the page. Without a workspace a click does nothing.
    connect(creditsLine, &QLabel::linkActivated, this, [this](const QString& link) {
        if (m_workspace)
            m_workspace->open(QUrl(link));
    });
    section->addRow(creditsLine);

    m_rate = new QSlider(Qt::Horizontal);
    m_rate->setObjectName(u"rate"_s);
    // Set before the value, because a slider forces its value into the current range. Rounding
    // matters in the conversions: 0.29 * 100 is slightly below 29 in floating point, and a plain
    // cast would give 28.
    m_rate->setRange(int(std::lround(slowest * steps)), int(std::lround(fastest * steps)));
    m_rate->setFixedWidth(160);
    m_rate->setTickPosition(QSlider::NoTicks);
    // Voice reads a whole number as a speed too.
    const QVariant stored = m_defaults.value(Voice::rateKey);
    // Any other stored type, such as a string or a boolean, falls back to the normal rate instead
    // of being converted to a number.
    const bool number
        = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    const double rate = number ? stored.toDouble() : normalRate;
    // Set before the connection below, so that showing the stored rate, possibly clamped to the
    // range, does not write it back. From then on a position of 115 is stored as 1.15.
    m_rate->setValue(int(std::lround(rate * steps)));
    connect(m_rate, &QSlider::valueChanged, this,
        [this](int value) { m_defaults.set(Voice::rateKey, double(value) / steps); });
    m_listen = button(u"Écouter"_s, u"listen"_s);
    m_listen->setEnabled(m_voice != nullptr);
    connect(m_listen, &QPushButton::clicked, this, &VoicePane::listen);
    section->addRow(new Row(u"Vitesse"_s, std::nullopt, line({ m_rate, m_listen })));

    QCheckBox* announce = SettingsStyle::toggle(m_defaults.boolean(announceKey).value_or(false));
    announce->setObjectName(u"announce"_s);
    connect(
        announce, &QCheckBox::toggled, this, [this](bool on) { m_defaults.set(announceKey, on); });
    section->addRow(new Row(u"Annoncer les interruptions à voix haute"_s,
        u"Tavio dit « source : titre » quand une alerte urgente arrive. Jamais pendant les heures calmes."_s,
        announce));
    return section;
}

// Runs once at construction and again whenever the voices change, so it must give the same list
// each time rather than append to it. The 2 below has to match the number of fixed entries that
// general() gives the picker.
void VoicePane::fillVoices()
{
    // The engine's two entries stay; the system's voices follow them.
    while (m_voicePicker->count() > 2)
        m_voicePicker->removeItem(2);
    const QList<SystemVoiceInfo> voices
        = m_voice ? m_voice->frenchVoices() : QList<SystemVoiceInfo> {};
    for (const SystemVoiceInfo& voice : voices)
        m_voicePicker->addItem(label(voice), voice.identifier());
    // Removing and adding entries can move the selection, so it is set again from the stored
    // identifier. A voice that is not in the list yet selects nothing, and is picked when a later
    // refill brings it.
    m_voicePicker->setCurrentIndex(
        m_voicePicker->findData(m_defaults.string(Voice::voiceKey).value_or(QString())));
}

QWidget* VoicePane::microphone()
{
    auto* section = new FormSection(u"Micro"_s);
    QLabel* keys = SettingsStyle::label(u"Alt+Maj+Espace (maintenir)"_s, Palette::quiet);
    keys->setObjectName(u"pushToTalk"_s);
    keys->setWordWrap(false);
    keys->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    section->addRow(new Row(u"Parler à Tavio"_s,
        u"Maintiens, parle, relâche. « Ouvre… », « Cherche… », « Rappelle-moi… », « Minuteur », « Capture », « Note vocale » agissent ; le reste est une question au modèle choisi."_s,
        keys));

    // The status and the button beside it are alternatives: refreshPermissions() shows exactly one
    // of them. The dictation row below is built the same way.
    m_micStatus = new StatusText(u"Autorisé"_s, true);
    m_micStatus->setObjectName(u"micStatus"_s);
    m_micAllow = button(u"Autoriser…"_s, u"micAllow"_s);
    connect(m_micAllow, &QPushButton::clicked, this, &VoicePane::ask);
    auto* mic = new Row(u"Micro"_s,
        u"Le son reste sur cet ordinateur : la transcription se fait ici, rien n'est enregistré."_s,
        line({ m_micStatus, m_micAllow }));
    mic->setObjectName(u"micRow"_s);
    section->addRow(mic);

    m_command = new QLineEdit(storedCommand());
    m_command->setObjectName(u"recognizer"_s);
    m_command->setPlaceholderText(u"Commande de dictée"_s);
    m_command->setMinimumWidth(150);
    // textEdited reports typing only, so the text put in by the constructor is not stored again.
    // That keeps a command stored as a list in that form until the user edits it.
    connect(m_command, &QLineEdit::textEdited, this, &VoicePane::editCommand);
    m_commandStatus = new StatusText(u"Autorisé"_s, true);
    m_commandStatus->setObjectName(u"recognizerStatus"_s);
    m_commandAllow = button(u"Autoriser…"_s, u"recognizerAllow"_s);
    connect(m_commandAllow, &QPushButton::clicked, this, &VoicePane::ask);
    auto* recognition = new Row(u"Reconnaissance vocale"_s,
        u"Sur cet ordinateur. Si tu choisis Claude, seul le texte transcrit part."_s,
        line({ m_command, m_commandStatus, m_commandAllow }));
    recognition->setObjectName(u"recognizerRow"_s);
    section->addRow(recognition);
    return section;
}

// The command may be stored as a list of arguments or as one string. A list is turned into a
// quoted line for the field; a string is shown as it is.
QString VoicePane::storedCommand() const
{
    if (const auto list = m_defaults.list(CommandRecognizer::key)) {
        QStringList parts;
        for (const QVariant& part : *list)
            parts.append(part.toString());
        return commandLine(parts);
    }
    return m_defaults.string(CommandRecognizer::key).value_or(QString());
}

void VoicePane::editCommand(const QString& text)
{
    // Clearing the field, or leaving only spaces, removes the key instead of storing a blank
    // command. Other text is stored untrimmed, exactly as typed.
    if (text.trimmed().isEmpty())
        m_defaults.remove(CommandRecognizer::key);
    else
        m_defaults.set(CommandRecognizer::key, text);
}

void VoicePane::refreshPermissions()
{
    // Without a voice there is nothing to send the request to, so both buttons stay disabled,
    // though still visible where something is missing.
    const bool canAsk = m_voice && m_voice->canAsk();
    // A desktop microphone needs no permission: it is there or it is not.
    const bool micOk = m_audio && m_audio->inputFormat().valid();
    m_micStatus->setVisible(micOk);
    m_micAllow->setVisible(!micOk);
    m_micAllow->setEnabled(canAsk);
    // Dictation is allowed once the voice has a command to run.
    const bool commandOk = m_recognizer && m_recognizer->isConfigured();
    m_commandStatus->setVisible(commandOk);
    m_commandAllow->setVisible(!commandOk);
    m_commandAllow->setEnabled(canAsk);
}

void VoicePane::listen()
{
    // The button is disabled without a voice, but the slot checks again since it uses the pointer
    // directly.
    if (!m_voice)
        return;
    // Pressed again while speaking, the sentence starts over.
    m_voice->stopSpeaking();
    m_voice->say(sample);
}

// Serves both permission buttons. The rows are refreshed right after the request, with the state
// as it is then; a change that comes later shows through the connections made in the constructor.
void VoicePane::ask()
{
    if (m_voice)
        m_voice->requestAccess();
    refreshPermissions();
}
