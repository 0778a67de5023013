#include "Tavio/Codes/CodesSection.h"

#include "Base/Clock.h"
#include "Tavio/Codes/CodesPalette.h"
#include "Tavio/Codes/CodesRow.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Support/Pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

QPushButton* plainButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(CodesPalette::font(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setStyleSheet(u"QPushButton { border: none; padding: 0; background: transparent; "_s
        + CodesPalette::ink(CodesPalette::secondary()) + u" }"_s);
    return button;
}

QLabel* line(int points, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(CodesPalette::font(points));
    label->setStyleSheet(CodesPalette::ink(color));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CodesSection::CodesSection(MacCodes& codes, QWidget* parent)
    : QWidget(parent)
    , m_codes(codes)
{
    setObjectName(u"codesSection"_s);

    m_title = new QLabel(this);
    m_title->setObjectName(u"title"_s);
    m_title->setFont(CodesPalette::font(10, QFont::DemiBold));
    m_title->setStyleSheet(CodesPalette::ink(CodesPalette::secondary()));
    auto* scan = plainButton(u"Scanner le QR à l’écran"_s,
        u"Lit le QR code que le site affiche pour la double authentification (ou l’export de "
        u"Google Authenticator)."_s,
        this);
    scan->setObjectName(u"scan"_s);
    auto* paste = plainButton(u"Coller un lien"_s,
        u"Un lien otpauth:// ou un export Google Authenticator copié."_s, this);
    paste->setObjectName(u"paste"_s);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(scan);
    header->addWidget(paste);

    m_message = line(11, CodesPalette::secondary(), this);
    m_message->setObjectName(u"message"_s);
    m_message->setWordWrap(true);

    m_empty = line(12, CodesPalette::tertiary(), this);
    m_empty->setObjectName(u"empty"_s);
    m_empty->setText(u"Aucun · scanne le QR du site ici"_s);

    m_locked = new QWidget(this);
    m_locked->setObjectName(u"locked"_s);
    m_summary = line(12, CodesPalette::secondary(), m_locked);
    m_summary->setObjectName(u"summary"_s);
    m_unlock = new Pill(u"Afficher (mot de passe)"_s, m_locked);
    m_unlock->setObjectName(u"unlock"_s);
    auto* locked = new QHBoxLayout(m_locked);
    locked->setContentsMargins(0, 0, 0, 0);
    locked->addWidget(m_summary);
    locked->addStretch(1);
    locked->addWidget(m_unlock);

    m_rows = new QWidget(this);
    m_rows->setObjectName(u"rows"_s);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(header);
    layout->addWidget(m_message);
    layout->addWidget(m_empty);
    layout->addWidget(m_locked);
    layout->addWidget(m_rows);

    connect(scan, &QPushButton::clicked, this, &CodesSection::scan);
    connect(paste, &QPushButton::clicked, this, &CodesSection::paste);
    connect(m_unlock, &QPushButton::clicked, this, [this] {
        // The model's state redraws the section; the answer itself is not needed.
        [[maybe_unused]] QCoro::Task<bool> opening = m_codes.unlock();
    });
    connect(&m_codes, &MacCodes::changed, this, &CodesSection::refresh);
    m_tick.setInterval(tickMs);
    connect(&m_tick, &QTimer::timeout, this, &CodesSection::refreshRows);
    refresh();
}

void CodesSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reloadEntries();
}

void CodesSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_codes.lock();
}

void CodesSection::reloadEntries()
{
    try {
        m_entries = m_codes.keychain().entries();
    } catch (const OTPKeychainError& failure) {
        // What was listed stays listed; the line says why it may be out of date.
        m_codes.setMessage(u"Impossible de lire les codes : %1."_s.arg(failure.description()));
    }
    refresh();
}

void CodesSection::refresh()
{
    m_title->setText(m_entries.isEmpty() ? u"CODES"_s : u"CODES · %1"_s.arg(m_entries.size()));
    m_message->setText(m_codes.message().value_or(QString()));
    m_message->setVisible(m_codes.message().has_value());

    const bool empty = m_entries.isEmpty();
    const bool unlocked = !empty && m_codes.unlocked();
    m_empty->setVisible(empty);
    m_locked->setVisible(!empty && !unlocked);
    m_rows->setVisible(unlocked);

    QStringList names;
    for (const OTPEntry& entry : std::as_const(m_entries).first(qMin(m_entries.size(), 3)))
        names.append(entry.displayName());
    m_summary->setText(names.join(u", "_s) + (m_entries.size() >= 4 ? u"…"_s : QString()));

    // The rows follow the model's accounts, by id and in its order.
    QList<QUuid> shown, wanted;
    for (const CodesRow* row : std::as_const(m_rowWidgets))
        shown.append(row->account().id);
    for (const OTPAccount& account : m_codes.accounts())
        wanted.append(account.id);
    const bool same = shown == wanted
        && std::equal(m_rowWidgets.cbegin(), m_rowWidgets.cend(), m_codes.accounts().cbegin(),
            [](const CodesRow* row, const OTPAccount& account) {
                return row->account() == account;
            });
    if (!same) {
        qDeleteAll(m_rowWidgets);
        m_rowWidgets.clear();
        for (const OTPAccount& account : m_codes.accounts()) {
            auto* row = new CodesRow(account, m_rows);
            connect(row, &CodesRow::copyRequested, this, &CodesSection::copy);
            connect(row, &CodesRow::deleteRequested, this, &CodesSection::confirmDeletion);
            m_rows->layout()->addWidget(row);
            // At once, not at the next turn of the event loop: the section may be drawn first.
            row->show();
            m_rowWidgets.append(row);
        }
    }
    refreshRows();
    if (unlocked && !m_tick.isActive())
        m_tick.start();
    else if (!unlocked)
        m_tick.stop();
}

void CodesSection::refreshRows()
{
    const QDateTime now = m_codes.clock().now();
    for (CodesRow* row : std::as_const(m_rowWidgets))
        row->refresh(now, m_copied == row->account().id);
}

void CodesSection::scan()
{
    QCoro::connect(m_codes.scanScreen(), this, [this](const QString& outcome) {
        m_codes.setMessage(outcome);
        reloadEntries();
    });
}

void CodesSection::paste()
{
    m_codes.setMessage(m_codes.addFromClipboard());
    reloadEntries();
}

void CodesSection::copy(QUuid id)
{
    QCoro::connect(m_codes.copy(id), this, [this, id](bool copiedNow) {
        if (!copiedNow)
            return;
        m_copied = id;
        refreshRows();
    });
}

void CodesSection::confirmDeletion(QUuid id, const QString& name)
{
    auto* alert = new QMessageBox(this);
    alert->setObjectName(u"deleteAlert"_s);
    alert->setWindowTitle(u"Tavio"_s);
    alert->setIcon(QMessageBox::Warning);
    // Names come from imported links: never markup.
    alert->setTextFormat(Qt::PlainText);
    alert->setText(u"Supprimer « %1 » ?"_s.arg(name));
    alert->setInformativeText(u"Sans lui, tu ne pourras plus te connecter à ce site : garde un "
                              u"code de secours du site."_s);
    QPushButton* cancel = alert->addButton(u"Annuler"_s, QMessageBox::RejectRole);
    cancel->setObjectName(u"cancel"_s);
    QPushButton* remove = alert->addButton(u"Supprimer"_s, QMessageBox::DestructiveRole);
    remove->setObjectName(u"remove"_s);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::buttonClicked, this, [this, remove, id](QAbstractButton* chosen) {
        if (chosen != remove)
            return;
        if (const auto refused = m_codes.remove(id)) {
            m_codes.setMessage(refused);
            return;
        }
        reloadEntries();
    });
    alert->open();
}
