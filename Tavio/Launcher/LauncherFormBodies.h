#pragma once

#include <QDateTime>
#include <QWidget>

class LauncherForms;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The launcher's short forms, shown under its query field in place of the result list. Each
// reads the forms and follows their signals; the first value of each form is the query field.

// What a quick link or a script with arguments is being filled for.
class ArgumentBody : public QWidget {
    Q_OBJECT
public:
    explicit ArgumentBody(LauncherForms& forms, QWidget* parent = nullptr);

    // The hint shown when several values are typed at once.
    static QString separatorHint();

private:
    void rebuild();

    LauncherForms& m_forms;
    QVBoxLayout* m_content = nullptr;
};

// The question before a script marked for production runs.
class ConfirmBody : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmBody(LauncherForms& forms, QWidget* parent = nullptr);

protected:
    // Return runs the script, as the default button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    LauncherForms& m_forms;
    QVBoxLayout* m_content = nullptr;
    QPushButton* m_launch = nullptr;
};

// The new quick link's address; its name is the query field.
class NewLinkBody : public QWidget {
    Q_OBJECT
public:
    explicit NewLinkBody(LauncherForms& forms, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

private:
    LauncherForms& m_forms;
    QLineEdit* m_field = nullptr;
};

// The new reminder's moment; its text is the query field.
class NewReminderBody : public QWidget {
    Q_OBJECT
public:
    explicit NewReminderBody(LauncherForms& forms, QWidget* parent = nullptr);

    QDateTimeEdit* picker() const { return m_picker; }

private:
    void follow();

    LauncherForms& m_forms;
    QDateTime m_shown; // the earliest moment the picker takes
    QDateTimeEdit* m_picker = nullptr;
    QLabel* m_preview = nullptr;
};
