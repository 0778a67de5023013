#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Assistant;
class QMessageBox;
class SettingsModel;
class UsageRecorder;
class Workspace;

// The "Confidentialité" section: what Tavio keeps in its folder and in the keyring, each with
// one line, the usage journal, and three actions: empty the notifications, erase the timer
// history (both asked for first) and open the folder. It keeps nothing and writes no setting.
class PrivacyPane : public QWidget {
    Q_OBJECT
public:
    // Answers a confirmation for a test: it gets the shown box and clicks one of its buttons.
    using Answer = std::function<void(QMessageBox&)>;

    // Without a recorder the usage journal is left out.
    PrivacyPane(SettingsModel& model, Assistant& assistant, Workspace& workspace,
        UsageRecorder* usage, QWidget* parent = nullptr);

    // One labelled line: the name, then the text in the quiet colour, kept to the right when it
    // wraps.
    static QWidget* item(const QString& name, const QString& text);
    // The folder that holds "sources.json", which follows the support folder's override.
    static QString folder();

    // Empties the notifications: the glance, the inbox, then a waiting ask shows again.
    void emptyInbox();
    // Creates the folder (a failure is ignored) and opens it.
    void openFolder();

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    // The confirmation while it is shown.
    QMessageBox* confirmation() const { return m_confirmation; }

private:
    QWidget* files();
    QWidget* keyring();
    QWidget* actions();
    void confirm(const QString& name, const QString& title, const QString& message,
        const QString& action, std::function<void()> act);

    SettingsModel& m_model;
    Assistant& m_assistant;
    Workspace& m_workspace;
    Answer m_answer;
    QPointer<QMessageBox> m_confirmation;
};
