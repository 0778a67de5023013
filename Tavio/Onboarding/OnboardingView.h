#pragma once

#include "Assistant/Mood.h"
#include "Tavio/Onboarding/OnboardingModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AvatarView;
class ChecklistRow;
class Pill;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class UsageRecorder;

// The first-run window's content, 460 × 520: the face, the title, the introduction or once
// connected the checklist, the status line, the launcher's keys, the usage journal's opt-in,
// then "Plus tard" and the main button. Escape runs "Plus tard" and Return the main button,
// whatever has the focus. Made afresh for each showing of the hidden window.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 460;
    static constexpr int height = 520;

    explicit OnboardingView(OnboardingModel& model, QWidget* parent = nullptr);

    // The paired user's name; nothing when not paired or when the hub gave none.
    std::optional<QString> connectedUser() const;
    // The face's mood and the main button's label in a state.
    static Mood mood(const OnboardingModel::Pairing& pairing);
    static QString mainLabel(const OnboardingModel::Pairing& pairing);
    // The main button's action: connect, or once paired finish.
    void runMain();

    AvatarView* face() const { return m_face; }
    Pill* mainButton() const { return m_main; }
    // The outline the window is cut to where nothing composites.
    static QPainterPath outline(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshJournal();
    void announce(const QString& text);

    OnboardingModel& m_model;
    QPointer<UsageRecorder> m_usage;
    AvatarView* m_face;
    QLabel* m_title;
    QLabel* m_intro;
    QWidget* m_checklist;
    ChecklistRow* m_hubRow;
    ChecklistRow* m_notificationsRow;
    ChecklistRow* m_soundsRow;
    ChecklistRow* m_dayRow;
    QWidget* m_status;
    QWidget* m_spinner;
    QSpacerItem* m_statusLeft;
    QSpacerItem* m_statusRight;
    QLabel* m_statusText;
    // The pairing page to copy when no browser opened it.
    QLineEdit* m_address;
    QCheckBox* m_journal;
    QLabel* m_journalText;
    QPushButton* m_later;
    Pill* m_main;
};
