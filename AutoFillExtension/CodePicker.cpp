#include "AutoFillExtension/CodePicker.h"

#include "AutoFillExtension/PickerRow.h"
#include "Base/Clock.h"
#include "Codes/OTPKeychain.h"
#include "Codes/OTPMatch.h"
#include "Platform/OwnerAuth.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CodePicker::CodePicker(QString site, OwnerAuth& auth, SecretStore& store, Clock& clock,
    std::function<void(QUuid)> pick, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent)
    , m_site(std::move(site))
    , m_auth(auth)
    , m_store(store)
    , m_clock(clock)
    , m_pick(std::move(pick))
    , m_cancel(std::move(cancel))
{
    setObjectName(u"codePicker"_s);
    setWindowTitle(u"Tavio · Code de connexion"_s);
    resize(380, 420);

    auto* headline = new QLabel(u"Code de connexion"_s, this);
    headline->setObjectName(u"headline"_s);
    QFont strong = headline->font();
    strong.setWeight(QFont::DemiBold);
    strong.setPointSizeF(strong.pointSizeF() * 1.15);
    headline->setFont(strong);

    auto* locked = new QWidget(this);
    locked->setObjectName(u"locked"_s);
    m_unlockButton = new QPushButton(u"Déverrouiller avec mot de passe"_s, locked);
    m_unlockButton->setObjectName(u"unlock"_s);
    m_unlockButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_problem = new QLabel(locked);
    m_problem->setObjectName(u"problem"_s);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto* lockedLayout = new QVBoxLayout(locked);
    lockedLayout->setContentsMargins(0, 0, 0, 0);
    lockedLayout->addStretch(1);
    lockedLayout->addWidget(m_problem);
    lockedLayout->addWidget(m_unlockButton);
    lockedLayout->addStretch(1);
    connect(m_unlockButton, &QPushButton::clicked, this, &CodePicker::unlock);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"list"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);

    m_body = new QStackedWidget(this);
    m_body->addWidget(locked);
    m_body->addWidget(m_scroll);

    auto* cancelButton = new QPushButton(u"Annuler"_s, this);
    cancelButton->setObjectName(u"cancel"_s);
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        if (m_cancel)
            m_cancel();
    });
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(headline);
    layout->addWidget(m_body, 1);
    layout->addLayout(footer);

    m_tick.setInterval(tickMs);
    connect(&m_tick, &QTimer::timeout, this, &CodePicker::tick);
}

void CodePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The prompt comes up as soon as the picker shows; the button only asks again.
    if (!m_asked) {
        m_asked = true;
        QTimer::singleShot(0, this, &CodePicker::unlock);
    }
}

void CodePicker::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!m_cancelled && m_cancel) {
        m_cancelled = true;
        m_cancel();
    }
}

void CodePicker::unlock()
{
    if (m_accounts)
        return;
    QPointer<CodePicker> self(this);
    m_auth.authenticate(unlockReason, [self](OwnerAuth::Outcome outcome) {
        // A refusal leaves the picker locked, without a word: the button asks again.
        if (!self || outcome != OwnerAuth::Outcome::success || self->m_accounts)
            return;
        try {
            self->m_accounts = OTPKeychain(self->m_store).all();
        } catch (const OTPKeychainError& failure) {
            // Locked or silent keyring: still locked here, with the reason, and the button
            // tries again.
            self->m_problem->setText(
                u"Impossible de lire les codes : %1."_s.arg(failure.description()));
            self->m_problem->show();
            return;
        }
        self->m_problem->hide();
        self->buildList();
    });
}

void CodePicker::buildList()
{
    auto* list = new QWidget;
    list->setObjectName(u"sections"_s);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_rows.clear();

    const auto header = [&](const QString& text) {
        auto* label = new QLabel(text, list);
        label->setObjectName(u"sectionHeader"_s);
        label->setTextFormat(Qt::PlainText);
        QFont small = label->font();
        small.setWeight(QFont::DemiBold);
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
        label->setForegroundRole(QPalette::PlaceholderText);
        layout->addSpacing(layout->count() ? 8 : 0);
        layout->addWidget(label);
    };
    const auto rows = [&](const QList<OTPAccount>& accounts) {
        for (const OTPAccount& account : accounts) {
            auto* row = new PickerRow(account, list);
            connect(row, &PickerRow::clicked, this, [this, id = account.id] {
                if (m_pick)
                    m_pick(id);
            });
            layout->addWidget(row);
            m_rows.append(row);
        }
    };

    if (m_accounts->isEmpty()) {
        auto* empty = new QLabel(
            u"Aucun code dans Tavio. Ajoute-les dans Tavio sur cet ordinateur."_s, list);
        empty->setObjectName(u"empty"_s);
        empty->setWordWrap(true);
        empty->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(empty);
    } else {
        // Ordered once, when the list is built; the ticks only redraw the codes.
        const auto ordered = OTPMatch::ordered(*m_accounts, m_site);
        if (!ordered.matching.isEmpty()) {
            header(u"Pour "_s + m_site);
            rows(ordered.matching);
        }
        if (!ordered.others.isEmpty()) {
            header(ordered.matching.isEmpty() ? u"Tous les comptes"_s : u"Autres comptes"_s);
            rows(ordered.others);
        }
    }
    layout->addStretch(1);
    m_scroll->setWidget(list);
    m_body->setCurrentWidget(m_scroll);
    tick();
    m_tick.start();
    if (!m_rows.isEmpty())
        m_rows.first()->setFocus();
}

void CodePicker::tick()
{
    const QDateTime now = m_clock.now();
    for (PickerRow* row : std::as_const(m_rows))
        row->setMoment(now);
}
