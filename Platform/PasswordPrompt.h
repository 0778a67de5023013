#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The owner's password prompt: why Tavio asks, the question of the authentication stack, a
// hidden field. Accepting hands the answer over; closing or Annuler refuses.
class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    // reason completes "Tavio veut …"; question is the stack's own prompt ("Password: ").
    PasswordPrompt(const QString& reason, const QString& question, bool echo,
        const QString& note = {}, QWidget* parent = nullptr);
    ~PasswordPrompt() override;

    QString answer() const;

    // The label of the field: the stack's usual password question in French, else its own.
    static QString fieldLabel(const QString& question);

private:
    QLineEdit* m_field = nullptr;
};
