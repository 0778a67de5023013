#pragma once

#include "Tavio/Settings/SettingsRows.h"

#include <QCoroTask>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class SettingsModel;
class UsageRecorder;

// The "Journal d'usage" settings section: the opt-in, and while it is on or the journal holds a
// day, the week's summary behind a disclosure with the buttons that send it or clear it. What
// they give goes to the settings window's message bar.
class UsageJournalSection : public FormSection {
    Q_OBJECT
public:
    UsageJournalSection(SettingsModel& model, UsageRecorder& recorder, QWidget* parent = nullptr);

    bool showSummary() const { return m_showSummary; }
    bool posting() const { return m_posting; }
    // Posts the week's summary on the hub mission; the outcome goes to the message bar.
    QCoro::Task<> post();

Q_SIGNALS:
    void posted();

private:
    void refresh();

    SettingsModel& m_model;
    UsageRecorder& m_recorder;
    bool m_showSummary = false;
    bool m_posting = false;
    QCheckBox* m_toggle;
    QWidget* m_details;
    QToolButton* m_disclosure;
    QLabel* m_summary;
    QPushButton* m_post;
};
