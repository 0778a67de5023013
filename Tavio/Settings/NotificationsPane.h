#pragma once

#include "Notifications/InboxGroup.h"
#include "Tavio/Settings/SettingsContext.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class Assistant;
class Defaults;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;
class Row;
class SettingsModel;
class Sounds;
class StatusText;

// The "Alertes" section: the push channel, the toast cards, the three daily summaries, the
// alert sounds, Google Chat, the quiet hours, each group's level and quiet window, the word
// rules and test notifications. Switches write their setting at each change; the channel,
// groups and rules go through the settings model.
class NotificationsPane : public QWidget {
    Q_OBJECT
public:
    NotificationsPane(SettingsModel& model, Assistant& assistant, const SettingsContext& context,
        QWidget* parent = nullptr);

    // "Muet", "Point", "Coup d'œil", "Interruption".
    static QString levelTitle(Level level);
    // The help line of the Google Chat row, first match wins.
    QString googleHelp() const;
    // The address of the push server when one is set.
    std::optional<QString> ntfyServer() const;

private:
    QWidget* channel();
    QWidget* toasts();
    QWidget* morning();
    QWidget* money();
    QWidget* dayEnd();
    QWidget* sounds();
    QWidget* google();
    QWidget* quiet();
    QWidget* groups();
    QWidget* rules();
    QWidget* tests();
    QCheckBox* boolSetting(const QString& key, bool standard, const QString& name);
    QComboBox* hourPicker(int hour, const QString& name);
    void refresh();
    void refreshTopics();
    void refreshGroups();
    void refreshRules();
    void refreshFocus();
    void showNow(int which);

    SettingsModel& m_model;
    Assistant& m_assistant;
    SettingsContext m_context;
    Defaults& m_defaults;
    bool m_focusAllowed = false;

    QLineEdit* m_server = nullptr;
    QLabel* m_serverAddress = nullptr;
    QHBoxLayout* m_chips = nullptr;
    QStringList m_chipTopics;
    QLineEdit* m_newTopic = nullptr;
    QCheckBox* m_toastOn = nullptr;
    QComboBox* m_toastSeconds = nullptr;
    QWidget* m_toastPosition = nullptr;
    Row* m_focusRow = nullptr;
    StatusText* m_focusStatus = nullptr;
    QPushButton* m_focusAllow = nullptr;
    QCheckBox* m_moneyOn = nullptr;
    QPushButton* m_moneyNow = nullptr;
    QSpinBox* m_moneyWait = nullptr;
    QCheckBox* m_dayEndOn = nullptr;
    QTimeEdit* m_dayEndTime = nullptr;
    Row* m_googleRow = nullptr;
    StatusText* m_googleStatus = nullptr;
    QPushButton* m_googleConnect = nullptr;
    struct GroupRow {
        QComboBox* level;
        QCheckBox* quiet;
        QWidget* hours;
        QComboBox* start;
        QComboBox* end;
    };
    QHash<InboxGroup, GroupRow> m_groupRows;
    QVBoxLayout* m_ruleRows = nullptr;
    QList<QUuid> m_ruleIDs;
};
