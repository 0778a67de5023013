/*
 * Shows the hub connection by reading two sources, the settings model and the assistant's
 * connections, and redrawing from both whenever either reports a change. The widgets are made
 * once, mostly without text, and refresh() fills, names and hides them. The buttons change no
 * widget themselves: they call the model, and the view follows its signals. Disconnecting goes
 * through a window-modal question that does not block, so its answer arrives in a handler.
 */
#include "Tavio/Settings/HubPane.h"

#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Settings/HubPairingPage.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HubPane::HubPane(SettingsModel& model, Assistant& assistant, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_assistant(assistant)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection;
    column->addWidget(section);

    auto* stack = new QWidget;
    auto* lines = new QVBoxLayout(stack);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    m_status = new StatusText(QString(), false);
    lines->addWidget(m_status, 0, Qt::AlignRight);
    m_user = SettingsStyle::label(QString(), Palette::quiet);
    m_user->setObjectName(u"user"_s);
    lines->addWidget(m_user, 0, Qt::AlignRight);
    m_account = new Row(u"Compte"_s, QString(), stack);
    m_account->setObjectName(u"account"_s);
    section->addRow(m_account);

    m_pairing = SettingsStyle::label(QString(), Palette::quiet);
    m_pairing->setObjectName(u"pairing"_s);
    m_pairing->setFont(SettingsStyle::caption(m_pairing->font()));
    m_pairing->setWordWrap(true);
    m_pairing->setContentsMargins(10, 0, 10, 0);
    section->addRow(m_pairing);
    m_address = new QLineEdit;
    m_address->setObjectName(u"pairingAddress"_s);
    m_address->setReadOnly(true);
    m_address->setAccessibleName(u"Adresse de la page Orbeline"_s);
    // The field has a line widget of its own, which refresh() hides through parentWidget() so that
    // no margins stay behind.
    auto* address = SettingsStyle::line({ m_address });
    address->layout()->setContentsMargins(10, 2, 10, 0);
    section->addRow(address);

    auto* buttons = new QWidget;
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(10, 4, 10, 6);
    // Made without a label, as refresh() names it after the connection state.
    m_connect = new QPushButton;
    m_connect->setObjectName(u"connect"_s);
    connect(m_connect, &QPushButton::clicked, this, [this] { m_model.connectHub(); });
    line->addWidget(m_connect, 0, Qt::AlignVCenter);
    line->addStretch(1);
    m_disconnect = new QPushButton(u"Déconnecter"_s);
    m_disconnect->setObjectName(u"disconnect"_s);
    // Destructive: in red, as the other removals of the settings window.
    SettingsStyle::setDestructive(m_disconnect);
    connect(m_disconnect, &QPushButton::clicked, this, &HubPane::confirmDisconnect);
    line->addWidget(m_disconnect, 0, Qt::AlignVCenter);
    section->addRow(buttons);

    connect(&m_model, &SettingsModel::changed, this, &HubPane::refresh);
    // The connection can change without a change of the model, so both signals are needed.
    connect(&m_assistant.connections(), &Connections::hubConnectedChanged, this, &HubPane::refresh);
    // Comes last: refresh() uses the widgets made above without null tests.
    refresh();
}

QString HubPane::host(const SourcesConfig& sources)
{
    // A stored address counts when it parses strictly and has a host. A bare name without a scheme
    // parses as a path, so its host is empty and the built-in one is returned.
    if (sources.hub) {
        const QUrl address(*sources.hub, QUrl::StrictMode);
        if (address.isValid() && !address.host().isEmpty())
            return address.host();
    }
    return Onboarding::hubAddress().host();
}

void HubPane::refresh()
{
    const bool connected = m_assistant.connections().hubConnected();
    m_account->setHelp(connected
            ? u"Tavio reçoit tes alertes et peut envoyer ton temps à Orbeline."_s
            : u"Connecte ton compte pour recevoir tes alertes et envoyer ton temps."_s);
    m_status->set(connected ? u"Connecté à Orbeline ("_s + host(m_model.sources()) + u")"_s
                            : u"Pas connecté"_s,
        connected);
    const std::optional<QString>& user = m_model.hubUser();
    m_user->setText(user.value_or(QString()));
    // A name the model still holds is not shown while disconnected.
    m_user->setVisible(connected && user);
    const std::optional<QString>& pairing = m_model.pairing();
    m_pairing->setText(pairing.value_or(QString()));
    m_pairing->setVisible(pairing.has_value());
    const std::optional<QString>& address = m_model.pairingAddress();
    m_address->setText(address.value_or(QString()));
    // Shows the start of an address longer than the field, since setText() leaves the cursor at
    // the end.
    m_address->setCursorPosition(0);
    // The address needs a pairing line above it; alone it stays hidden.
    m_address->parentWidget()->setVisible(pairing && address);
    m_connect->setText(connected ? u"Reconnecter"_s : u"Connecter"_s);
    // Also offered without a connection as long as the sources hold an ntfy entry.
    m_disconnect->setVisible(connected || m_model.sources().ntfy.has_value());
}

void HubPane::confirmDisconnect()
{
    // At most one question is open: the earlier one is closed before the pointer moves to the new
    // box.
    if (m_confirmation)
        m_confirmation->close();
    m_confirmation = new QMessageBox(this);
    m_confirmation->setObjectName(u"confirmDisconnect"_s);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation->setWindowModality(Qt::WindowModal);
    m_confirmation->setWindowTitle(u"Tavio"_s);
    m_confirmation->setText(u"Déconnecter Tavio de Orbeline ?"_s);
    m_confirmation->setInformativeText(u"Tavio ne recevra plus tes alertes et ne pourra plus "
                                       u"envoyer ton temps. Tu pourras te reconnecter quand tu "
                                       u"veux."_s);
    QPushButton* leave = m_confirmation->addButton(u"Déconnecter"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = m_confirmation->addButton(u"Annuler"_s, QMessageBox::RejectRole);
    // Enter and Escape both lead to "Annuler", so disconnecting takes a deliberate choice.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    // The box is captured itself, as m_confirmation may point to a later one by then. The clicked
    // button is compared because the result code of custom buttons has no fixed meaning.
    connect(
        m_confirmation, &QMessageBox::finished, this, [this, box = m_confirmation.data(), leave] {
            if (box->clickedButton() == leave)
                m_model.disconnectHub();
        });
    // open() returns at once. The handler is connected before it, as m_answer may click a button
    // straight away.
    m_confirmation->open();
    if (m_answer)
        m_answer(*m_confirmation);
}
