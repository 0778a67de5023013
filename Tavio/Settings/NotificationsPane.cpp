/*
 * Builds the notification settings page and keeps it in step with the settings model and the
 * assistant. The constructor runs one builder per section; builders create the widgets, keep as
 * members those that change later, and connect user actions to writes. Plain switches, menus and
 * times go straight to the defaults store, while server, topics, sources and rules go through the
 * model, whose changed signal leads back to refresh(). Where refresh() sets a widget that also
 * writes, the handler listens to a signal that only the user can cause, so refreshing writes
 * nothing back.
 */
#include "Tavio/Settings/NotificationsPane.h"

#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Family/MoneyAnswers.h"
#include "Notifications/ToastStack.h"
#include "Summaries/DayEndSchedule.h"
#include "Summaries/Morning.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Assistant/FocusMode.h"
#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/SoundRow.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/MoneyModel.h"
#include "Tavio/Summaries/MorningModel.h"
#include "Tavio/Summaries/Summaries.h"
#include "Tavio/Support/Layouts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used by showSummary() to report a summary that could not be shown.
Q_LOGGING_CATEGORY(lcSettings, "fr.vun.tavio.settings")

using SettingsStyle::button;
using SettingsStyle::line;

// The order of the level menus, for sources and for rules alike. Menu entries carry the level's
// number as item data, and both menus are read and set through that data, so reordering this list
// moves entries on screen without changing what a stored choice means.
const QList<Level> levels = { Level::muted, Level::dot, Level::glance, Level::interrupt };

// A topic on a dark grey capsule, with its remove button.
class Chip : public QWidget {
public:
    // The chip knows nothing of the model: the caller passes what removal means, and the cross
    // runs it. In refreshTopics() that is a call to removeTopic() with this chip's topic.
    Chip(const QString& topic, std::function<void()> remove)
    {
        // The topic is part of the object name, so one chip can be found among its siblings.
        setObjectName(u"chip:"_s + topic);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 8, 2);
        row->setSpacing(3);
        row->addWidget(SettingsStyle::label(topic, Palette::text, this));
        auto* cross = new QPushButton(u"✕"_s, this);
        cross->setObjectName(u"remove"_s);
        cross->setFlat(true);
        // The cross is a bare symbol; the accessible name tells a screen reader which topic it
        // removes.
        cross->setAccessibleName(u"Retirer "_s + topic);
        cross->setFixedSize(18, 18);
        row->addWidget(cross);
        connect(cross, &QPushButton::clicked, this, std::move(remove));
    }

protected:
    // A plain QWidget subclass has no such background of its own, so the capsule is drawn here,
    // under the child label and button. The corner radius is half the height, which makes the ends
    // full half circles: a chip 24 pixels high gets a radius of 12.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.18, 0.18, 0.18));
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    }
};

} // namespace

// The focus permission is read once here and kept in m_focusAllowed; without a focus service it is
// false. After that, only the callback of the "Autoriser" button reads it again.
NotificationsPane::NotificationsPane(
    SettingsModel& model, Assistant& assistant, const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_assistant(assistant)
    , m_context(context)
    , m_defaults(model.services().defaults)
    , m_focusAllowed(context.focus && FocusMode::authorized(*context.focus))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The builders run in the order of this list, which is also the order in the column. They must
    // all have run before refresh(), since it uses the widget members they set without checking
    // for null.
    for (QWidget* section : { channel(), toasts(), morning(), money(), dayEnd(), sounds(), google(),
             quiet(), groups(), rules(), tests() })
        column->addWidget(section);
    // Four sources lead to the same full refresh: the model for topics, sources and rules, the
    // Google sign-in for its row, the save error for that row's help, and the hub connection for
    // the "Devis et factures" button.
    connect(&m_model, &SettingsModel::changed, this, &NotificationsPane::refresh);
    connect(&m_assistant.connections(), &Connections::googleSignedInChanged, this,
        &NotificationsPane::refresh);
    connect(&m_assistant, &Assistant::saveErrorChanged, this, &NotificationsPane::refresh);
    connect(&m_assistant.connections(), &Connections::hubConnectedChanged, this,
        &NotificationsPane::refresh);
    // The first fill. Several widgets are built with placeholder or empty content and get their
    // real state here.
    refresh();
}

// The switch has no default case, so a compiler can warn when a new level is left out. Interrupt
// leaves through the break, and the return after the switch gives every path a value.
QString NotificationsPane::levelTitle(Level level)
{
    switch (level) {
    case Level::muted:
        return u"Muet"_s;
    case Level::dot:
        return u"Point"_s;
    case Level::glance:
        return u"Coup d'œil"_s;
    case Level::interrupt:
        break;
    }
    return u"Interruption"_s;
}

// A configuration with an empty address counts as no server, so refresh() shows the entry field
// again instead of a blank label.
std::optional<QString> NotificationsPane::ntfyServer() const
{
    const std::optional<NtfyConfig>& ntfy = m_model.sources().ntfy;
    if (!ntfy || ntfy->server.isEmpty())
        return std::nullopt;
    return ntfy->server;
}

// The first matching case wins: a Google Chat save error, then being signed in, then having no
// Google Chat configuration, and last the invitation to connect. An error is thus shown even while
// signed in.
QString NotificationsPane::googleHelp() const
{
    const std::optional<QString>& error = m_assistant.saveError();
    // The save error is shared by the whole assistant, so the prefix picks out those that concern
    // this row; others are ignored here.
    if (error && error->startsWith(u"Google Chat"_s))
        return *error;
    if (m_assistant.connections().googleSignedIn())
        return u"Tavio lit tes nouveaux messages Google Chat."_s;
    if (!m_model.sources().googleChat)
        return u"Demande à Nilo de l'activer pour toi."_s;
    return u"Ouvre Google dans ton navigateur pour autoriser Tavio."_s;
}

// Makes a switch bound to one boolean key. The state is set before the connection is made, so
// building the page writes nothing: a key the user has not touched stays absent and goes on
// following the standard value. A stored false is kept as false; the standard serves only when
// nothing is stored.
QCheckBox* NotificationsPane::boolSetting(const QString& key, bool standard, const QString& name)
{
    QCheckBox* box = SettingsStyle::toggle(m_defaults.boolean(key).value_or(standard));
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_defaults.set(key, on); });
    return box;
}

// Entries run from 0 to 23 in order, so an entry's index is its hour. The callers rely on this and
// store the index passed by activated directly; adding or reordering entries here would shift the
// hours they save.
QComboBox* NotificationsPane::hourPicker(int hour, const QString& name)
{
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    picker->setFixedWidth(80);
    for (int h = 0; h < 24; ++h)
        picker->addItem(u"%1 h"_s.arg(h), h);
    // A stored hour out of range is brought to the nearest end, for example 25 to 23 and -1 to 0,
    // because an index outside the list would not select a valid entry.
    picker->setCurrentIndex(qBound(0, hour, 23));
    return picker;
}

// The server field and the address label share one row; refresh() shows one or the other depending
// on whether a server is set. The chip row starts empty and is filled by refreshTopics().
QWidget* NotificationsPane::channel()
{
    auto* section = new FormSection(u"Orbeline et alertes"_s);
    m_server = new QLineEdit;
    m_server->setObjectName(u"server"_s);
    m_server->setPlaceholderText(u"https://…"_s);
    m_server->setMaximumWidth(260);
    m_serverAddress = SettingsStyle::label({}, Palette::quiet);
    m_serverAddress->setObjectName(u"serverAddress"_s);
    m_serverAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The address goes to the model on Return, not at each keystroke, so a half-typed address is
    // not saved.
    connect(
        m_server, &QLineEdit::returnPressed, this, [this] { m_model.setServer(m_server->text()); });
    section->addRow(
        new Row(u"Adresse des alertes"_s, u"Fourni par Orbeline quand tu connectes ton compte."_s,
            line({ m_server, m_serverAddress })));

    auto* topics = new QWidget;
    auto* stack = new QVBoxLayout(topics);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* chips = new QWidget;
    chips->setObjectName(u"chips"_s);
    m_chips = new QHBoxLayout(chips);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(4);
    stack->addWidget(chips, 0, Qt::AlignRight);
    m_newTopic = new QLineEdit;
    m_newTopic->setObjectName(u"newTopic"_s);
    m_newTopic->setPlaceholderText(u"Ajouter un canal"_s);
    m_newTopic->setMaximumWidth(180);
    stack->addWidget(m_newTopic, 0, Qt::AlignRight);
    // The field is cleared only when the model accepts the topic; a refused one stays there to be
    // corrected.
    connect(m_newTopic, &QLineEdit::returnPressed, this, [this] {
        if (m_model.addTopic(m_newTopic->text()))
            m_newTopic->clear();
    });
    section->addRow(new Row(u"Canaux écoutés"_s,
        u"Les canaux d'alertes que Tavio suit (« hub » = Orbeline). Tape un nom puis ↵ pour l'ajouter."_s,
        topics));
    return section;
}

QWidget* NotificationsPane::toasts()
{
    auto* section = new FormSection(u"Carte en haut à droite"_s);
    m_toastOn = boolSetting(u"toast.on"_s, true, u"toastOn"_s);
    section->addRow(new Row(u"Carte en haut à droite"_s,
        u"Une petite carte sous la barre des menus quand un coup d'œil ou une interruption arrive. Clic : ouvre, comme dans l'encoche. ✕ ou glisser vers le bord : lu."_s,
        m_toastOn));

    m_toastSeconds = new QComboBox;
    m_toastSeconds->setObjectName(u"toastSeconds"_s);
    m_toastSeconds->setFixedWidth(80);
    for (const int seconds : ToastSettings::choices())
        m_toastSeconds->addItem(u"%1 s"_s.arg(seconds), seconds);
    // A stored duration that is not among the choices makes findData() return -1, which max()
    // turns into 0, so the menu shows the first choice instead of a blank. The stored value itself
    // stays as it is until the user picks another. With nothing stored, 6 is looked up.
    m_toastSeconds->setCurrentIndex(std::max(
        0, m_toastSeconds->findData(int(m_defaults.integer(u"toast.seconds"_s).value_or(6)))));
    // activated comes from a pick by the user, not from setCurrentIndex(), so setting the initial
    // entry could not write the setting.
    connect(m_toastSeconds, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(u"toast.seconds"_s, m_toastSeconds->itemData(index).toInt());
    });
    section->addRow(new Row(u"Durée"_s,
        u"La souris dessus la garde. Une interruption reste jusqu'à ta réponse."_s,
        m_toastSeconds));

    m_toastPosition = new QWidget;
    m_toastPosition->setObjectName(u"toastPosition"_s);
    m_toastPosition->setFixedWidth(180);
    auto* segments = new QHBoxLayout(m_toastPosition);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one side unchecks the other, and clicking
    // the checked side leaves it checked.
    auto* group = new QButtonGroup(m_toastPosition);
    const bool left = m_defaults.boolean(u"toast.left"_s).value_or(false);
    for (const bool side : { false, true }) {
        auto* choice = new QPushButton(side ? u"À gauche"_s : u"À droite"_s, m_toastPosition);
        choice->setObjectName(side ? u"left"_s : u"right"_s);
        choice->setCheckable(true);
        // The stored value says whether the card is on the left, so with nothing stored the false
        // side, "À droite", starts checked.
        choice->setChecked(side == left);
        group->addButton(choice);
        segments->addWidget(choice);
        connect(choice, &QPushButton::clicked, this,
            [this, side] { m_defaults.set(u"toast.left"_s, side); });
    }
    section->addRow(new Row(u"Position"_s, std::nullopt, m_toastPosition));

    m_focusStatus = new StatusText(u"Respectée"_s, true);
    m_focusAllow = button(u"Autoriser"_s, u"focusAllow"_s);
    connect(m_focusAllow, &QPushButton::clicked, this, [this] {
        // The callback asks for the permission again instead of assuming the request was granted,
        // then updates this row alone.
        FocusMode::request(this, [this] {
            m_focusAllowed = m_context.focus && FocusMode::authorized(*m_context.focus);
            refreshFocus();
        });
    });
    // The help is left empty here because it depends on the permission; refreshFocus() writes it,
    // and shows either the status or the button.
    m_focusRow = new Row(u"Concentration"_s, QString(), line({ m_focusStatus, m_focusAllow }));
    m_focusRow->setObjectName(u"focusRow"_s);
    section->addRow(m_focusRow);
    connect(m_toastOn, &QCheckBox::toggled, this, [this](bool on) {
        m_toastSeconds->setEnabled(on);
        m_toastPosition->setEnabled(on);
    });
    // The connection above reacts to later changes only. The switch got its state before it was
    // connected, so the two dependent controls are set once by hand.
    m_toastSeconds->setEnabled(m_toastOn->isChecked());
    m_toastPosition->setEnabled(m_toastOn->isChecked());
    return section;
}

// The button depends on the summaries service and not on the switch, so the summary can be
// previewed while its morning showing is off.
QWidget* NotificationsPane::morning()
{
    auto* section = new FormSection(u"Résumé du matin"_s);
    QPushButton* now = button(u"Voir maintenant"_s, u"morningNow"_s);
    now->setEnabled(m_context.summaries != nullptr);
    // The number picks the summary in showSummary(): 0 is the morning, 1 is quotes and invoices,
    // and any other value is the end of the day. The buttons and that function must agree on it.
    connect(now, &QPushButton::clicked, this, [this] { showNow(0); });
    section->addRow(new Row(u"Résumé du matin"_s,
        u"Le matin, la première fois que tu ouvres ton ordinateur après 6 h, une carte calme dans l’encoche : ton agenda du jour, tes tâches d’Odrin, ce qui t'attend dans Nyra (messages, tickets en retard, appels manqués) et ce qui s'est passé cette nuit (lancements d'Ruddo, sorties publiées)."_s,
        line({ boolSetting(QString(MorningSchedule::onKey), false, u"morningOn"_s), now })));
    return section;
}

// The "Voir maintenant" button gets its enabled state in refresh(), unlike the morning's and the
// day end's, because it also needs the hub connection, which can come and go while the page is
// open.
QWidget* NotificationsPane::money()
{
    auto* section = new FormSection(u"Devis et factures"_s);
    m_moneyOn = boolSetting(QString(MoneyAlerts::onKey), false, u"moneyOn"_s);
    m_moneyNow = button(u"Voir maintenant"_s, u"moneyNow"_s);
    connect(m_moneyNow, &QPushButton::clicked, this, [this] { showNow(1); });
    section->addRow(new Row(u"Devis et factures"_s,
        u"Le matin, la première fois que tu ouvres ton ordinateur après 6 h, une carte calme dans l’encoche : tes devis envoyés restés sans réponse et tes factures en retard, lus dans Orbeline comme Garno. Aussi dans « Ma journée ». Un clic ouvre la ligne dans Garno. Pendant un « Mode concentration », la carte attend la fin."_s,
        line({ m_moneyOn, m_moneyNow })));
    m_moneyWait = new QSpinBox;
    m_moneyWait->setObjectName(u"moneyWait"_s);
    // The range comes before the value because the spin box clamps to the range it has at that
    // moment; its default stops at 99. A stored 120 is shown as 90, and as the signal is connected
    // after setValue(), that clamping is not written back.
    m_moneyWait->setRange(1, 90);
    m_moneyWait->setSuffix(u" jours"_s);
    m_moneyWait->setValue(int(
        m_defaults.integer(QString(MoneyAlerts::waitKey)).value_or(MoneyAlerts::standardWaitDays)));
    connect(m_moneyWait, &QSpinBox::valueChanged, this,
        [this](int days) { m_defaults.set(QString(MoneyAlerts::waitKey), days); });
    section->addRow(new Row(u"Sans réponse depuis"_s,
        u"Comme « À relancer » dans Garno : 7 jours par défaut. Mets le même nombre que dans Garno."_s,
        m_moneyWait));
    connect(m_moneyOn, &QCheckBox::toggled, m_moneyWait, &QWidget::setEnabled);
    m_moneyWait->setEnabled(m_moneyOn->isChecked());
    return section;
}

// The time is stored as one number, the minutes since midnight, and split into hours and minutes
// for the editor. The time field follows the switch, while the preview button does not.
QWidget* NotificationsPane::dayEnd()
{
    auto* section = new FormSection(u"Fin de journée"_s);
    m_dayEndOn = boolSetting(QString(DayEndSchedule::onKey), false, u"dayEndOn"_s);
    section->addRow(new Row(u"Fin de journée"_s,
        u"Chaque jour à l'heure choisie, une carte calme dans l'encoche : tes heures par projet, ce qui est fait (Ruddo, sorties, tickets fermés) et ton agenda de demain. « Noter dans Odrin » l'ajoute à ta note du jour."_s,
        m_dayEndOn));
    m_dayEndTime = new QTimeEdit;
    m_dayEndTime->setObjectName(u"dayEndTime"_s);
    m_dayEndTime->setDisplayFormat(u"HH:mm"_s);
    m_dayEndTime->setFixedWidth(90);
    // The stored minutes are a time of day, shown as such on every day, a clock change's too.
    const qint64 minutes = m_defaults.integer(QString(DayEndSchedule::minutesKey)).value_or(1080);
    // With nothing stored, 1080 gives 18:00. The modulo keeps the hour within a day: 1470 minutes
    // would be hour 24, and shows as 00:30.
    m_dayEndTime->setTime(QTime(int(minutes / 60) % 24, int(minutes % 60)));
    // The reverse of the split above: 07:05 is stored as 7 * 60 + 5 = 425. An invalid time is
    // stored as 18:00, the same as the starting value.
    connect(m_dayEndTime, &QTimeEdit::timeChanged, this, [this](QTime time) {
        const int hour = time.isValid() ? time.hour() : 18;
        const int minute = time.isValid() ? time.minute() : 0;
        m_defaults.set(QString(DayEndSchedule::minutesKey), hour * 60 + minute);
    });
    QPushButton* now = button(u"Voir maintenant"_s, u"dayEndNow"_s);
    now->setEnabled(m_context.summaries != nullptr);
    connect(now, &QPushButton::clicked, this, [this] { showNow(2); });
    section->addRow(new Row(u"À"_s, std::nullopt, line({ m_dayEndTime, now })));
    connect(m_dayEndOn, &QCheckBox::toggled, m_dayEndTime, &QWidget::setEnabled);
    m_dayEndTime->setEnabled(m_dayEndOn->isChecked());
    return section;
}

// The mute switch works from the defaults alone, so it is there in any case. The three sound rows
// need the sound service, and the section ends early without it.
QWidget* NotificationsPane::sounds()
{
    auto* section = new FormSection(u"Sons"_s);
    section->addRow(new Row(u"Couper les sons"_s,
        u"Plus aucun son de notification. Les messages s'affichent toujours."_s,
        boolSetting(u"sound.muted"_s, false, u"soundMuted"_s)));
    if (!m_context.sounds)
        return section;
    Sounds& sounds = *m_context.sounds;
    // The list of sounds is read once while the page is built, and the three rows start from the
    // same names.
    const QStringList names = sounds.available();
    struct SoundLevel {
        QString title, help, key, standard, name;
    };
    const QList<SoundLevel> rows = {
        { u"Interruptions"_s, u"Ce qui demande ton attention, et les rappels."_s,
            Sounds::interruptKey, Sounds::interruptDefault, u"soundRow:interrupt"_s },
        { u"Coups d'œil"_s,
            u"Messages qui passent sans rester. Jamais pendant les heures calmes."_s,
            Sounds::glanceKey, QString(), u"soundRow:glance"_s },
        { u"Points"_s,
            u"Ce qui attend dans le résumé. Jamais pendant les heures calmes. Garde un son très discret, ou aucun."_s,
            Sounds::dotKey, QString(), u"soundRow:dot"_s },
    };
    for (const SoundLevel& level : rows) {
        auto* row = new SoundRow(level.title, level.help, level.key, level.standard, names, sounds,
            m_defaults, m_context.importSound);
        row->setObjectName(level.name);
        section->addRow(row);
    }
    return section;
}

// The status text and the button are both made here, and refresh() shows exactly one of them.
QWidget* NotificationsPane::google()
{
    auto* section = new FormSection(u"Google Chat"_s);
    m_googleStatus = new StatusText({}, false);
    m_googleConnect = button(u"Connecter"_s, u"googleConnect"_s);
    connect(m_googleConnect, &QPushButton::clicked, this,
        [this] { m_assistant.connections().connectGoogleChat(); });
    m_googleRow = new Row(u"Google Chat"_s, QString(), line({ m_googleStatus, m_googleConnect }));
    m_googleRow->setObjectName(u"googleRow"_s);
    section->addRow(m_googleRow);
    return section;
}

// The two hours are saved separately and nothing here orders them: the starting values, 22 and 7,
// already run past midnight. Code that reads them must accept a start later than the end.
QWidget* NotificationsPane::quiet()
{
    auto* section = new FormSection(u"Heures calmes"_s);
    QComboBox* start
        = hourPicker(int(m_defaults.integer(u"quiet.start"_s).value_or(22)), u"quietStart"_s);
    QComboBox* end = hourPicker(int(m_defaults.integer(u"quiet.end"_s).value_or(7)), u"quietEnd"_s);
    connect(start, &QComboBox::activated, this,
        [this](int hour) { m_defaults.set(u"quiet.start"_s, hour); });
    connect(end, &QComboBox::activated, this,
        [this](int hour) { m_defaults.set(u"quiet.end"_s, hour); });
    section->addRow(new Row(u"De"_s,
        u"Pendant ces heures, les messages attendent dans le résumé. Les urgences passent toujours."_s,
        line({ start, SettingsStyle::label(u"à"_s, Palette::text), end })));
    section->addRow(new Row(u"Calme pendant le minuteur"_s,
        u"Rien ne te dérange pendant que tu chronomètres."_s,
        boolSetting(u"quiet.duringTimer"_s, true, u"quietDuringTimer"_s)));
    section->addRow(new Row(u"Silence pendant les appels"_s,
        u"Meet, Zoom, Teams… : quand une autre app utilise le micro, tout attend sans bruit ; une urgence rend juste le visage corail."_s,
        boolSetting(u"quiet.duringCalls"_s, true, u"quietDuringCalls"_s)));
    return section;
}

// Makes one row of controls per source and keeps them in m_groupRows, which refreshGroups() goes
// through to show the model's state. The handlers write to the model and leave the display to that
// refresh, including the appearance of the hours once "Calme" is ticked.
QWidget* NotificationsPane::groups()
{
    auto* section = new FormSection(u"Par source"_s);
    for (const InboxGroup group : allInboxGroups()) {
        // This group gets no row and no entry in m_groupRows, so its setting is neither shown nor
        // changed from this page.
        if (group == InboxGroup::other)
            continue;
        GroupRow row;
        row.level = new QComboBox;
        row.level->setObjectName(u"level"_s);
        row.level->setFixedWidth(140);
        // The -1 stands for a source without a level of its own. The handler below reads a
        // negative number as no level, and refreshGroups() looks for -1 when the setting has none,
        // so the three places must agree.
        row.level->addItem(u"Comme envoyé"_s, -1);
        for (const Level level : levels)
            row.level->addItem(levelTitle(level), int(level));
        row.quiet = new QCheckBox(u"Calme"_s);
        row.quiet->setObjectName(u"quiet"_s);
        row.quiet->setToolTip(u"Heures calmes en plus pour cette source"_s);
        // The hours 18 and 9 are only starting entries: the constructor's refresh() replaces them
        // with the model's hours.
        row.start = hourPicker(18, u"start"_s);
        row.end = hourPicker(9, u"end"_s);
        row.hours = line({ row.start, SettingsStyle::label(u"à"_s, Palette::text), row.end });
        row.hours->setObjectName(u"hours"_s);
        auto* made
            = new Row(toString(group), std::nullopt, line({ row.level, row.quiet, row.hours }));
        made->setObjectName(u"group:"_s + toString(group));
        section->addRow(made);
        // Reads the source's setting afresh, changes one field and writes the whole back. Working
        // from a copy taken when the row was built would undo changes made since to the other
        // fields.
        const auto edit
            = [this, group](const std::function<void(SettingsModel::SourceSetting&)>& change) {
                  SettingsModel::SourceSetting setting = m_model.setting(group);
                  change(setting);
                  m_model.setSetting(group, setting);
              };
        // The row is captured by value, but it holds pointers, so the copy in the handler and the
        // one in m_groupRows refer to the same widgets.
        connect(row.level, &QComboBox::activated, this, [row, edit](int index) {
            const int raw = row.level->itemData(index).toInt();
            edit([raw](SettingsModel::SourceSetting& s) {
                s.level = raw < 0 ? std::nullopt : levelFromInt(raw);
            });
        });
        // clicked and not toggled: refreshGroups() calls setChecked(), which emits toggled on a
        // change, and would then write to the model in the middle of a refresh.
        connect(row.quiet, &QCheckBox::clicked, this,
            [edit](bool on) { edit([on](SettingsModel::SourceSetting& s) { s.ownQuiet = on; }); });
        connect(row.start, &QComboBox::activated, this, [edit](int hour) {
            edit([hour](SettingsModel::SourceSetting& s) { s.start = hour; });
        });
        connect(row.end, &QComboBox::activated, this,
            [edit](int hour) { edit([hour](SettingsModel::SourceSetting& s) { s.end = hour; }); });
        m_groupRows.insert(group, row);
    }
    section->setFooter(
        u"Muet : rangé dans les notifications, déjà lu, sans son. « Calme » : ses coups d'œil attendent dans le résumé pendant ces heures, en plus des heures calmes. Une règle par mot passe avant."_s);
    return section;
}

// Builds the frame of the list and the add button; the rules' own rows are made by refreshRules()
// inside m_ruleRows.
QWidget* NotificationsPane::rules()
{
    auto* section = new FormSection(u"Règles"_s);
    auto* rows = new QWidget;
    rows->setObjectName(u"ruleRows"_s);
    m_ruleRows = new QVBoxLayout(rows);
    m_ruleRows->setContentsMargins(10, 4, 10, 4);
    m_ruleRows->setSpacing(4);
    section->addRow(rows);
    QPushButton* add = button(u"Ajouter une règle"_s, u"addRule"_s);
    connect(add, &QPushButton::clicked, this, [this] {
        // The new rule goes at the end, so by the footer's "first match wins" it has the lowest
        // priority. Its fresh id makes the list of ids differ, which is what makes refreshRules()
        // build a row for it.
        QList<SettingsModel::RuleRow> rules = m_model.rules();
        rules.append({ QUuid::createUuid(), QString(), Level::interrupt });
        m_model.setRules(rules);
    });
    auto* addLine = line({ add });
    addLine->layout()->setContentsMargins(10, 4, 10, 6);
    // The stretch keeps the button at its natural width on the left. The cast relies on line()
    // using a QHBoxLayout: with another layout it would give null.
    qobject_cast<QHBoxLayout*>(addLine->layout())->addStretch(1);
    section->addRow(addLine);
    section->setFooter(
        u"Si un message contient ce mot, Tavio l'affiche à ce niveau. La première règle qui correspond gagne."_s);
    return section;
}

// One button for each level except muted. The level's number goes into the object name, so the
// buttons can be told apart whatever their titles.
QWidget* NotificationsPane::tests()
{
    auto* section = new FormSection;
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (const Level level : { Level::dot, Level::glance, Level::interrupt }) {
        QPushButton* test = button(levelTitle(level), u"test:"_s + QString::number(int(level)));
        connect(test, &QPushButton::clicked, this,
            [this, level] { m_assistant.notices().sendTest(level); });
        row->addWidget(test);
    }
    section->addRow(
        new Row(u"Notification de test"_s, u"Pour voir chaque niveau dans l'encoche."_s, buttons));
    return section;
}

// Brings the changing parts of the page in line with the model and the connections. The switches,
// times and menus that write straight to the defaults are not read again here; they keep what they
// were built with or what the user chose.
void NotificationsPane::refresh()
{
    const std::optional<QString> server = ntfyServer();
    m_serverAddress->setText(server.value_or(QString()));
    m_serverAddress->setVisible(server.has_value());
    m_server->setVisible(!server);
    // Topics belong to a server, so none can be typed before there is one.
    m_newTopic->setEnabled(server.has_value());
    refreshTopics();
    refreshFocus();
    m_moneyNow->setEnabled(m_context.summaries && m_assistant.connections().hubConnected());

    m_googleRow->setHelp(googleHelp());
    const std::optional<GoogleChatConfig>& chat = m_model.sources().googleChat;
    // Connecting is offered when signed out with a client ID at hand. Signed in, the row shows
    // "Connecté"; signed out without a configuration or ID, it shows "Pas configuré" and no
    // button, as there would be nothing to connect with.
    const bool connectable
        = !m_assistant.connections().googleSignedIn() && chat && !chat->clientID.isEmpty();
    m_googleConnect->setVisible(connectable);
    m_googleStatus->setVisible(!connectable);
    m_googleStatus->set(
        m_assistant.connections().googleSignedIn() ? u"Connecté"_s : u"Pas configuré"_s,
        m_assistant.connections().googleSignedIn());
    refreshGroups();
    refreshRules();
}

// Chips are made again only when the topics differ from those last shown; other refreshes, which
// can come from unrelated settings, leave them in place.
void NotificationsPane::refreshTopics()
{
    const std::optional<NtfyConfig>& ntfy = m_model.sources().ntfy;
    const QStringList topics = ntfy ? ntfy->topics : QStringList {};
    // The count is checked as well as the remembered list, so chips are also rebuilt if the layout
    // does not hold one per topic. With no topics at the first refresh both checks pass and
    // nothing is done.
    if (topics == m_chipTopics && m_chips->count() == topics.size())
        return;
    m_chipTopics = topics;
    // takeAt() hands over the layout item without deleting it, and deleting the item does not
    // delete its widget, so both are deleted here. It returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& topic : topics) {
        auto* chip = new Chip(topic, [this, topic] { m_model.removeTopic(topic); });
        m_chips->addWidget(chip);
        // The page may already be on screen, in which case a new child does not become visible
        // along with its parent.
        chip->show();
    }
}

// Three states: allowed, refused, and not asked yet. Refusal is read afresh at each call, while
// m_focusAllowed is the remembered answer and goes first.
void NotificationsPane::refreshFocus()
{
    // Having no focus service counts as a refusal, since a request could not lead to a permission
    // this page can read.
    const bool refused = !m_context.focus || FocusMode::refused(*m_context.focus);
    if (m_focusAllowed)
        m_focusRow->setHelp(
            u"Pendant une Concentration (Ne pas déranger…), pas de carte : tout attend dans l'encoche."_s);
    else if (refused)
        m_focusRow->setHelp(
            u"Le bureau ne laisse pas Tavio voir ta Concentration : autorise-le dans les paramètres du système."_s);
    else
        m_focusRow->setHelp(
            u"Autorise Tavio à voir si une Concentration est active, pour ne pas montrer de carte pendant ce temps."_s);
    m_focusStatus->setVisible(m_focusAllowed);
    m_focusAllow->setVisible(!m_focusAllowed);
    // After a refusal the button stays visible but disabled, and the help points to the system
    // settings instead.
    m_focusAllow->setEnabled(!refused);
}

// Copies the model's settings into the rows. The setters used here do not emit activated or
// clicked, so the handlers from groups() stay silent and nothing is written back.
void NotificationsPane::refreshGroups()
{
    for (auto it = m_groupRows.cbegin(); it != m_groupRows.cend(); ++it) {
        const SettingsModel::SourceSetting setting = m_model.setting(it.key());
        const GroupRow& row = it.value();
        // The entry is found by its data, not its position: no level gives -1 and so entry 0,
        // "Comme envoyé", while glance is entry 3, after muted and dot.
        row.level->setCurrentIndex(row.level->findData(setting.level ? int(*setting.level) : -1));
        row.quiet->setChecked(setting.ownQuiet);
        row.hours->setVisible(setting.ownQuiet);
        // Only the display is clamped; an hour out of range stays in the model until the user
        // picks another.
        row.start->setCurrentIndex(qBound(0, setting.start, 23));
        row.end->setCurrentIndex(qBound(0, setting.end, 23));
    }
}

// The comparison covers the ids in order, so adding, removing or moving a rule rebuilds the rows,
// while a new word or level under the same ids does not.
void NotificationsPane::refreshRules()
{
    QList<QUuid> ids;
    for (const SettingsModel::RuleRow& rule : m_model.rules())
        ids.append(rule.id);
    // Rows are made again only when rules come or go, so that a field keeps its focus.
    if (ids == m_ruleIDs)
        return;
    m_ruleIDs = ids;
    Layouts::clear(*m_ruleRows);
    for (const SettingsModel::RuleRow& rule : m_model.rules()) {
        // Copied for the handlers, which outlive this loop and its rule.
        const QUuid id = rule.id;
        auto* match = new QLineEdit(rule.match);
        match->setObjectName(u"match"_s);
        match->setPlaceholderText(u"Mot ou expression"_s);
        auto* level = new QComboBox;
        level->setObjectName(u"level"_s);
        level->setFixedWidth(130);
        for (const Level each : levels)
            level->addItem(levelTitle(each), int(each));
        // This menu has no "Comme envoyé" entry, so positions differ by one from the source menus:
        // interrupt is entry 3 here and 4 there. Looking it up by data keeps both right.
        level->setCurrentIndex(level->findData(int(rule.level)));
        auto* remove = new QPushButton(u"−"_s);
        remove->setObjectName(u"removeRule"_s);
        remove->setFlat(true);
        remove->setAccessibleName(u"Supprimer la règle"_s);
        QWidget* row = line({ match, level, remove });
        row->setObjectName(u"rule:"_s + id.toString(QUuid::WithoutBraces));
        m_ruleRows->addWidget(row);
        row->show();
        // Finds the rule by id in a fresh list at the time of the edit, because its position may
        // have changed since the row was made. If the id is gone no rule is changed, and the list
        // is set again as it was.
        const auto edit = [this, id](const std::function<void(SettingsModel::RuleRow&)>& change) {
            QList<SettingsModel::RuleRow> rules = m_model.rules();
            for (SettingsModel::RuleRow& each : rules)
                if (each.id == id)
                    change(each);
            m_model.setRules(rules);
        };
        // textEdited reports the user's typing and not text set by code. The model gets the word
        // at each keystroke; the ids stay the same, so the field is not rebuilt under the cursor.
        connect(match, &QLineEdit::textEdited, this, [edit](const QString& text) {
            edit([text](SettingsModel::RuleRow& r) { r.match = text; });
        });
        connect(level, &QComboBox::activated, this, [edit, level](int index) {
            // levelFromInt() may give no level, and a rule must have one, so glance is the
            // fallback.
            const Level chosen
                = levelFromInt(level->itemData(index).toInt()).value_or(Level::glance);
            edit([chosen](SettingsModel::RuleRow& r) { r.level = chosen; });
        });
        connect(remove, &QPushButton::clicked, this, [this, id] {
            QList<SettingsModel::RuleRow> rules = m_model.rules();
            rules.removeIf([id](const SettingsModel::RuleRow& r) { return r.id == id; });
            m_model.setRules(rules);
        });
    }
}

namespace {

// A free function taking what it needs by value: the coroutine keeps its own copies, so it does
// not depend on the pane still being there when a summary is ready. The QPointer turns null if the
// assistant is destroyed during the wait. It is dereferenced without a check before the first
// co_await, so the caller must pass a live assistant.
QCoro::Task<> showSummary(Summaries* summaries, QPointer<Assistant> assistant, int which)
{
    try {
        if (which == 0) {
            QCoro::Task<> shown = summaries->morning().show(*assistant, false);
            co_await shown;
        } else if (which == 1) {
            QCoro::Task<> shown = summaries->money().show(*assistant, false);
            co_await shown;
        } else {
            QCoro::Task<> shown = summaries->dayEnd().show(*assistant, false);
            co_await shown;
        }
    } catch (const Failure& failure) {
        // The inbox opens all the same.
        qCWarning(lcSettings).noquote() << "summary not shown:" << failure.description();
    }
    // Checked after the wait, on success and after a caught Failure alike, because the assistant
    // may be gone by then.
    if (!assistant)
        co_return;
    // Any inbox filter is lifted before the panel opens, so a filter set earlier does not carry
    // over to this view.
    assistant->notices().setInboxFilter(std::nullopt);
    assistant->setExpanded(true);
}

} // namespace

// Does nothing without the summaries service, which also covers a button left enabled. The
// returned task is dropped on purpose: a QCoro task starts at once and runs on after its Task
// object is gone, so the click returns at the first real wait.
void NotificationsPane::showNow(int which)
{
    if (!m_context.summaries)
        return;
    showSummary(m_context.summaries, QPointer<Assistant>(&m_assistant), which);
}
