#include "Platform/PasswordPrompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PasswordPrompt::PasswordPrompt(
    const QString& reason, const QString& question, bool echo, const QString& note, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"passwordPrompt"_s);
    setWindowTitle(u"Tavio"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* why = new QLabel(u"Tavio veut %1."_s.arg(reason), this);
    why->setObjectName(u"reason"_s);
    why->setTextFormat(Qt::PlainText);
    why->setWordWrap(true);

    auto* info = new QLabel(note, this);
    info->setObjectName(u"note"_s);
    // The authentication stack's own words, never markup.
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    info->setVisible(!note.isEmpty());

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"password"_s);
    m_field->setEchoMode(echo ? QLineEdit::Normal : QLineEdit::Password);
    m_field->setMinimumWidth(240);

    auto* label = new QLabel(fieldLabel(question), this);
    label->setObjectName(u"question"_s);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(m_field);
    auto* form = new QFormLayout;
    form->addRow(label, m_field);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(u"Annuler"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancel"_s);
    QPushButton* ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"ok"_s);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(why);
    layout->addWidget(info);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_field->setFocus();
}

PasswordPrompt::~PasswordPrompt()
{
    // The answer is a password: leave as little of it in memory as the field allows.
    m_field->clear();
}

QString PasswordPrompt::answer() const
{
    return m_field->text();
}

QString PasswordPrompt::fieldLabel(const QString& question)
{
    const QString asked = question.trimmed();
    if (asked.isEmpty() || asked.compare(u"Password:"_s, Qt::CaseInsensitive) == 0)
        return u"Mot de passe :"_s;
    return asked;
}
