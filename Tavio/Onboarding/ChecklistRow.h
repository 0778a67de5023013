#pragma once

#include <QWidget>

class Pill;
class QLabel;

// One step of the first-run checklist: its mark, its text, and while it is not done an
// optional button. The screen reader reads it as one element whose value is "fait" or
// "à faire".
class ChecklistRow : public QWidget {
    Q_OBJECT
public:
    // An empty button text gives a row without a button.
    ChecklistRow(const QString& name, const QString& buttonText, QWidget* parent = nullptr);

    bool done() const { return m_done; }
    void setDone(bool done);
    QString text() const;
    void setText(const QString& text);
    // Shown only while the step is not done.
    void setButtonWanted(bool wanted);
    // Absent for a row without a button.
    Pill* button() const { return m_button; }
    // "fait" or "à faire".
    QString value() const;

private:
    void refresh();

    bool m_done = false;
    bool m_buttonWanted = true;
    QWidget* m_mark;
    QLabel* m_text;
    Pill* m_button = nullptr;
};
