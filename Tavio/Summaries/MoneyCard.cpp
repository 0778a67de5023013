/*
 * Draws the money card from the model's alerts and notes, and prepares follow-up mails. A change
 * signal from the model leads to a full rebuild, so the widgets hold no state of their own to keep
 * in step. Clicks go the other way: closing calls the model, a row opens its document, and a
 * follow-up runs as a coroutine that may add a note to the model, which brings the card back to a
 * rebuild.
 */
#include "Tavio/Summaries/MoneyCard.h"

#include "Base/Clock.h"
#include "Family/OrbelineErrors.h"
#include "Hub/HubClient.h"
#include "Platform/Workspace.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Summaries/CardStyle.h"
#include "Tavio/Summaries/MoneyModel.h"
#include "Tavio/Support/Layouts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace CardStyle;

void MoneyLines::add(QVBoxLayout& stack, const QList<FamilyButton>& quotes,
    const QList<FamilyButton>& invoices, MoneyServices& services, QWidget& owner)
{
    // An empty list adds nothing, not even its title, so the two groups can be passed without
    // checking them first.
    group(stack, u"DEVIS SANS RÉPONSE"_s, quotes, u"autres devis"_s, services, owner);
    group(stack, u"FACTURES EN RETARD"_s, invoices, u"autres factures"_s, services, owner);
}

void MoneyLines::group(QVBoxLayout& stack, const QString& title, const QList<FamilyButton>& buttons,
    const QString& more, MoneyServices& services, QWidget& owner)
{
    if (buttons.isEmpty())
        return;
    stack.addWidget(label(title, 10, true, secondary()));
    for (qsizetype i = 0; i < std::min<qsizetype>(buttons.size(), shown); ++i) {
        const FamilyButton& button = buttons[i];
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        QPushButton* open = plainButton(button.title, 12, false, Qt::white);
        open->setToolTip(u"Ouvrir dans Garno"_s);
        // The services are captured by reference, so they must live as long as the owner, whose
        // destruction ends the connection. The button is copied because the list it comes from
        // belongs to the caller.
        QObject::connect(open, &QPushButton::clicked, &owner, [&services, button] {
            Family::open(services.workspace, button, services.beep, services.clock.now());
        });
        row->addWidget(open, 0, Qt::AlignVCenter);
        if (button.relance) {
            // The fixed six pixels keep a gap between the two buttons even when the stretch has no
            // room left.
            row->addSpacing(6);
            row->addStretch(1);
            QPushButton* follow = plainButton(u"Relancer"_s, 11, false, secondary());
            follow->setToolTip(u"Préparer la relance dans Nyra"_s);
            follow->setAccessibleName(u"Relancer, "_s + button.title);
            const Relance relance = *button.relance;
            QObject::connect(follow, &QPushButton::clicked, &owner, [&services, relance] {
                // Not awaited: the follow-up opens its mail when its contact read ends.
                relancer(relance, services);
            });
            row->addWidget(follow, 0, Qt::AlignVCenter);
        } else {
            row->addStretch(1);
        }
        stack.addLayout(row);
    }
    // With six quotes, rows 0 to 3 are shown and the line reads "et 2 autres devis"; with exactly
    // four there is no such line.
    if (buttons.size() > shown)
        stack.addWidget(
            label(u"et %1 %2"_s.arg(buttons.size() - shown).arg(more), 12, false, secondary()));
}

// Both arguments are taken by value because the coroutine can still be waiting after the click
// handler has returned. The copied services still hold references, so the workspace must outlive
// the wait.
QCoro::Task<> MoneyLines::relancer(Relance relance, MoneyServices services)
{
    // Checked first, so that no contact is read when no application could open the mail.
    if (!services.workspace.handler(u"nyra"_s)) {
        if (services.beep)
            services.beep();
        co_return;
    }
    std::optional<QString> recipient;
    // The hub is asked only when the follow-up has no address of its own and names a company.
    if (!relance.to && relance.companyID) {
        // The model may be destroyed while the contact is being read, so it is checked again
        // before the note is added.
        QPointer<MoneyModel> model(&services.model);
        try {
            recipient = co_await services.hub.contactEmail(*relance.companyID);
        } catch (const std::exception&) {
            // The failure does not stop the follow-up: the mail is still composed, without a
            // recipient from the hub.
            if (model)
                model->say(OrbelineErrors::reconnect());
        }
    }
    std::optional<QUrl> attach;
    if (const std::optional<QString> name = relance.pdfName()) {
        const QString path = services.downloads + u'/' + *name;
        // The PDF is attached only if it is already in the downloads folder; otherwise the mail
        // opens without it.
        if (QFileInfo(path).isFile())
            attach = QUrl::fromLocalFile(path);
    }
    services.workspace.open(relance.composeURL(recipient, attach));
}

MoneyCard::MoneyCard(MoneyServices services, std::function<void()> reconnect, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_reconnect(std::move(reconnect))
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(u"moneyCard"_s);
    // A QWidget subclass paints its style sheet background only with this attribute; the object
    // name above limits the rule to the card itself.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#moneyCard { background: rgba(255, 255, 255, 0.06); border-radius: 10px; }"_s);
    m_stack->setContentsMargins(12, 12, 12, 12);
    m_stack->setSpacing(8);
    m_stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(&m_services.model, &MoneyModel::alertsChanged, this, &MoneyCard::rebuild);
    connect(&m_services.model, &MoneyModel::notesChanged, this, &MoneyCard::rebuild);
    // The model may already hold alerts when the card is created, and no signal would announce
    // them.
    rebuild();
}

void MoneyCard::rebuild()
{
    // Cleared before the test on the alerts, so a hidden card keeps no old rows.
    Layouts::clear(*m_stack);
    const std::optional<MoneyModel::Alerts>& alerts = m_services.model.alerts();
    setVisible(alerts.has_value());
    if (!alerts)
        return;

    auto* header = new QHBoxLayout;
    header->addWidget(label(u"Devis et factures"_s, 13, true, Qt::white), 0, Qt::AlignVCenter);
    header->addStretch(1);
    QPushButton* close = plainButton(u"✕"_s, 12, false, secondary());
    close->setAccessibleName(u"Fermer devis et factures"_s);
    connect(close, &QPushButton::clicked, this, [this] { m_services.model.close(); });
    header->addWidget(close, 0, Qt::AlignVCenter);
    m_stack->addLayout(header);

    MoneyLines::add(*m_stack, alerts->quotes, alerts->invoices, m_services, *this);
    if (alerts->quotes.isEmpty() && alerts->invoices.isEmpty())
        m_stack->addWidget(
            label(u"Aucun devis à relancer, aucune facture en retard."_s, 12, false, secondary()));
    const QStringList& notes = m_services.model.notes();
    for (const QString& note : notes)
        m_stack->addWidget(label(note, 11, false, secondary()));
    // The button depends on the note's exact text, which comes from a refused documents read or a
    // failed contact read.
    if (notes.contains(OrbelineErrors::reconnect())) {
        QPushButton* reconnect = plainButton(u"Se connecter avec Orbeline"_s, 11, true, Qt::white);
        connect(reconnect, &QPushButton::clicked, this, [this] {
            if (m_reconnect)
                m_reconnect();
            else if (m_services.beep)
                m_services.beep();
        });
        m_stack->addWidget(reconnect);
    }
}
