#pragma once

#include <QDateTime>
#include <QWidget>

class LauncherModel;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The launcher's short forms, shown under its query field in place of the result list. Each
// reads the model and follows its signals; the first value of each form is the query field.

// What a quick link or a script with arguments is being filled for.
class ArgumentBody : public QWidget {
    Q_OBJECT
public:
    explicit ArgumentBody(LauncherModel& model, QWidget* parent = nullptr);

    // The hint shown when several values are typed at once.
    static QString separatorHint();

private:
    void rebuild();

    LauncherModel& m_model;
    QVBoxLayout* m_content = nullptr;
};

// The question before a script marked for production runs.
class ConfirmBody : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmBody(LauncherModel& model, QWidget* parent = nullptr);

protected:
    // Return runs the script, as the default button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    LauncherModel& m_model;
    QVBoxLayout* m_content = nullptr;
    QPushButton* m_launch = nullptr;
};

// The new quick link's address; its name is the query field.
class NewLinkBody : public QWidget {
    Q_OBJECT
public:
    explicit NewLinkBody(LauncherModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

private:
    LauncherModel& m_model;
    QLineEdit* m_field = nullptr;
};

// The new reminder's moment; its text is the query field.
class NewReminderBody : public QWidget {
    Q_OBJECT
public:
    explicit NewReminderBody(LauncherModel& model, QWidget* parent = nullptr);

    QDateTimeEdit* picker() const { return m_picker; }

private:
    void follow();

    LauncherModel& m_model;
    QDateTime m_shown; // the earliest moment the picker takes
    QDateTimeEdit* m_picker = nullptr;
    QLabel* m_preview = nullptr;
};
