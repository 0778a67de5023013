/*
 * Builds four form sections once and afterwards changes just the login row. The login switch
 * writes to the settings model, and the model's change signal leads back to refresh(), which reads
 * the status and puts it on the row. The shortcut recorders get the stored defaults and the
 * model's services directly, so this class does not follow their changes. The update controls are
 * fixed, and the first-run button calls the opener it was given.
 */
#include "Tavio/Settings/GeneralPane.h"

#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/ShortcutRecorder.h"
#include "Tavio/Settings/ShortcutSlot.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "VunKit/Views/AppBundle.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

GeneralPane::GeneralPane(
    SettingsModel& model, Defaults& defaults, OnboardingOpener* onboarding, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_onboarding(onboarding)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The braces run the four builders from left to right, which is the order on screen. login()
    // has to come before refresh(), which uses m_login and m_loginRow without a null test.
    for (QWidget* section : { shortcuts(), login(), updates(), firstRun() })
        column->addWidget(section);
    connect(&m_model, &SettingsModel::changed, this, &GeneralPane::refresh);
    refresh();
}

QString GeneralPane::loginHelp(SettingsModel::LoginStatus status)
{
    // There is no default branch: notRegistered breaks out to the last line, which also answers
    // for a value outside the enumeration.
    switch (status) {
    case SettingsModel::LoginStatus::enabled:
        return u"Tavio démarre tout seul quand tu ouvres ta session."_s;
    case SettingsModel::LoginStatus::requiresApproval:
        return u"À autoriser dans les paramètres du système."_s;
    case SettingsModel::LoginStatus::notFound:
        return unavailable;
    case SettingsModel::LoginStatus::notRegistered:
        break;
    }
    return u"Tavio ne démarre pas tout seul."_s;
}

QString GeneralPane::version()
{
    // The build's version, wherever the program runs from: the tray and the changelog show it.
    return AppBundle::projectVersion();
}

QWidget* GeneralPane::shortcuts()
{
    auto* section = new FormSection(u"Raccourcis"_s);
    section->setObjectName(u"shortcuts"_s);
    for (const ShortcutSlot slot : allShortcutSlots()) {
        // Each recorder receives its slot and works on that one; the row and recorder names carry
        // the slot's text, so they differ from slot to slot.
        auto* recorder = new ShortcutRecorder(
            slot, m_defaults, m_model.services().notifications, m_model.services().shortcuts);
        recorder->setObjectName(u"recorder:"_s + toString(slot));
        auto* row = new Row(title(slot), shortcutHelp, recorder);
        row->setObjectName(u"shortcut:"_s + toString(slot));
        section->addRow(row);
    }
    return section;
}

QWidget* GeneralPane::login()
{
    auto* section = new FormSection;
    // Off is a starting value: the constructor's refresh() sets the real one before the pane is
    // shown.
    m_login = SettingsStyle::toggle(false);
    m_login->setObjectName(u"login"_s);
    m_login->setAccessibleName(u"Lancer Tavio à l'ouverture de session"_s);
    // toggled fires for setChecked() as well as for a click, which is why refresh() blocks the
    // signals.
    connect(m_login, &QCheckBox::toggled, this, [this](bool on) { m_model.setLaunchAtLogin(on); });
    m_loginRow = new Row(u"Lancer Tavio à l'ouverture de session"_s, QString(), m_login);
    m_loginRow->setObjectName(u"loginRow"_s);
    section->addRow(m_loginRow);
    return section;
}

QWidget* GeneralPane::updates()
{
    auto* section = new FormSection;
    // No update service on this desktop: the switch reads off and cannot move.
    QCheckBox* automatic = SettingsStyle::toggle(false);
    automatic->setObjectName(u"autoUpdate"_s);
    automatic->setAccessibleName(u"Mises à jour automatiques"_s);
    automatic->setEnabled(false);
    auto* updatesRow = new Row(u"Mises à jour automatiques"_s, unavailable, automatic);
    updatesRow->setObjectName(u"updatesRow"_s);
    section->addRow(updatesRow);

    auto* stack = new QWidget;
    auto* line = new QHBoxLayout(stack);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel* shown = SettingsStyle::label(version(), Palette::quiet);
    shown->setObjectName(u"version"_s);
    line->addWidget(shown, 0, Qt::AlignVCenter);
    auto* check = new QPushButton(u"Rechercher maintenant"_s);
    check->setObjectName(u"checkNow"_s);
    // Nothing is connected to this button, so it stays disabled like the switch above.
    check->setEnabled(false);
    line->addWidget(check, 0, Qt::AlignVCenter);
    auto* versionRow = new Row(u"Version"_s, std::nullopt, stack);
    versionRow->setObjectName(u"versionRow"_s);
    section->addRow(versionRow);
    return section;
}

QWidget* GeneralPane::firstRun()
{
    auto* section = new FormSection;
    auto* again = new QPushButton(u"Relancer"_s);
    again->setObjectName(u"onboarding"_s);
    // The opener is tested at the click. It is held as a plain pointer, so it must outlive the
    // pane.
    connect(again, &QPushButton::clicked, this, [this] {
        if (m_onboarding)
            m_onboarding->show();
        else
            QApplication::beep();
    });
    auto* row = new Row(u"Assistant de configuration"_s,
        u"Refait les premières étapes : compte Orbeline, titres de fenêtres."_s, again);
    row->setObjectName(u"firstRunRow"_s);
    section->addRow(row);
    return section;
}

void GeneralPane::refresh()
{
    const SettingsModel::LoginStatus status = m_model.loginStatus();
    m_loginRow->setHelp(loginHelp(status));
    // Without the blocker, setChecked() would send the value just read back to setLaunchAtLogin()
    // as if the user had chosen it. Signals resume when the function ends.
    const QSignalBlocker blocker(m_login);
    m_login->setChecked(m_model.launchAtLogin());
    // The switch is locked for notFound alone; while an approval is pending it can still be moved.
    m_login->setEnabled(status != SettingsModel::LoginStatus::notFound);
}
