#pragma once

#include "Notifications/SourcesConfig.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Assistant;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class Row;
class SettingsModel;
class StatusText;

// The "Orbeline" section: whether this computer is connected to the work hub, on which host
// and as whom, the last pairing line, the button that starts the browser pairing, and the
// disconnection, asked for first.
class HubPane : public QWidget {
    Q_OBJECT
public:
    // Answers the disconnect confirmation for a test: it gets the shown box and clicks one of
    // its buttons.
    using Answer = std::function<void(QMessageBox&)>;

    HubPane(SettingsModel& model, Assistant& assistant, QWidget* parent = nullptr);

    // The host of the hub address in the sources, else of the built-in hub address.
    static QString host(const SourcesConfig& sources);

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    // The confirmation while it is shown.
    QMessageBox* confirmation() const { return m_confirmation; }

private:
    void refresh();
    void confirmDisconnect();

    SettingsModel& m_model;
    Assistant& m_assistant;
    Answer m_answer;
    Row* m_account = nullptr;
    StatusText* m_status = nullptr;
    QLabel* m_user = nullptr;
    QLabel* m_pairing = nullptr;
    // The pairing page to copy when no browser opened it.
    QLineEdit* m_address = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
