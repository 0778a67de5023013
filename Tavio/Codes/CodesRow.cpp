#include "Tavio/Codes/CodesRow.h"

#include "Base/Uuid.h"
#include "Tavio/Codes/CodesPalette.h"
#include "Tavio/Support/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

CodesRow::CodesRow(const OTPAccount& account, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
{
    setObjectName(u"row:"_s + Uuid::text(account.id));
    const QString name = account.displayName();

    auto* title = new QLabel(name, this);
    title->setObjectName(u"name"_s);
    title->setFont(CodesPalette::font(12, QFont::Medium));
    title->setStyleSheet(CodesPalette::ink(CodesPalette::primary()));
    title->setTextFormat(Qt::PlainText);

    m_code = new QLabel(this);
    m_code->setObjectName(u"code"_s);
    m_code->setFont(CodesPalette::font(13, QFont::DemiBold, true));
    m_code->setTextFormat(Qt::PlainText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(m_code);

    if (account.kind == OTPAccount::Kind::totp) {
        m_seconds = new QLabel(this);
        m_seconds->setObjectName(u"seconds"_s);
        m_seconds->setFont(CodesPalette::font(10));
        m_seconds->setStyleSheet(CodesPalette::ink(CodesPalette::secondary()));
        m_seconds->setFixedWidth(28);
        m_seconds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(m_seconds);
    }

    auto* copy = new QToolButton(this);
    copy->setObjectName(u"copy"_s);
    copy->setAutoRaise(true);
    copy->setIcon(Symbols::icon(u"doc.on.doc"_s, CodesPalette::secondary()));
    copy->setIconSize(QSize(14, 14));
    copy->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setToolTip(u"Copier (effacé du presse-papiers dans 30 s)"_s);
    copy->setAccessibleName(u"Copier le code de %1"_s.arg(name));
    layout->addWidget(copy);
    connect(copy, &QToolButton::clicked, this, [this] { Q_EMIT copyRequested(m_account.id); });

    // "&" would mark a mnemonic in an action's text.
    auto* remove
        = new QAction(u"Supprimer « %1 »…"_s.arg(QString(name).replace(u'&', u"&&"_s)), this);
    remove->setObjectName(u"delete"_s);
    connect(remove, &QAction::triggered, this,
        [this, name] { Q_EMIT deleteRequested(m_account.id, name); });
    addAction(remove);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CodesRow::refresh(const QDateTime& at, bool copied)
{
    m_code->setText(copied ? u"Copié"_s : OTP::grouped(m_account.code(at)));
    if (m_copiedShown != copied) {
        m_code->setStyleSheet(
            CodesPalette::ink(copied ? CodesPalette::green() : CodesPalette::primary()));
        m_copiedShown = copied;
    }
    if (m_seconds)
        m_seconds->setText(u"%1 s"_s.arg(m_account.secondsLeft(at)));
}
