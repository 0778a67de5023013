#pragma once

#include "Codes/OTPAccount.h"

#include <QAbstractButton>
#include <QDateTime>

// One account of the picker, a button over its whole width: its name, its code of the moment
// and, for a time-based code, the seconds left.
class PickerRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PickerRow(const OTPAccount& account, QWidget* parent = nullptr);

    const OTPAccount& account() const { return m_account; }
    const QString& name() const { return m_name; }
    // The texts as drawn at that moment: the grouped code, and the seconds ("12 s", or empty).
    QString codeText() const;
    QString secondsText() const;
    void setMoment(const QDateTime& at);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    OTPAccount m_account;
    // Kept apart from the button's text, where "&" would make a shortcut.
    QString m_name;
    QDateTime m_at;
    bool m_hovered = false;
};
