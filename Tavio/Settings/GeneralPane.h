#pragma once

#include "Tavio/Settings/SettingsModel.h"

#include <QString>
#include <QWidget>

class Defaults;
class OnboardingOpener;
class QCheckBox;
class QLabel;
class QPushButton;
class Row;

// The "Général" section: the three global shortcuts, the start at login, the updates with the
// version, and the first-run window opened again. This desktop has no update service: the
// updates row stays off and disabled.
class GeneralPane : public QWidget {
    Q_OBJECT
public:
    // Without an opener, "Relancer" beeps.
    GeneralPane(SettingsModel& model, Defaults& defaults, OnboardingOpener* onboarding,
        QWidget* parent = nullptr);

    // The login row's help for each status.
    static QString loginHelp(SettingsModel::LoginStatus status);
    // The build's version.
    static QString version();

    static inline const QString shortcutHelp = QStringLiteral(
        "Clique, puis tape la combinaison (avec Ctrl, Alt ou Super). Échap annule.");
    static inline const QString unavailable
        = QStringLiteral("Indisponible dans cette version de développement.");

private:
    QWidget* shortcuts();
    QWidget* login();
    QWidget* updates();
    QWidget* firstRun();
    void refresh();

    SettingsModel& m_model;
    Defaults& m_defaults;
    OnboardingOpener* m_onboarding;
    Row* m_loginRow = nullptr;
    QCheckBox* m_login = nullptr;
};
