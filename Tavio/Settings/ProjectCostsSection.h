#pragma once

#include "Runner/ProjectCost.h"
#include "Tavio/Settings/SettingsRows.h"

#include <QString>

class RunnerClient;

// "Coût par projet (ce mois)": this month's time and estimated AI cost of each runner project,
// as the runner's client last loaded them. Each showing loads them again; the lines follow the
// client's costs and its error.
class ProjectCostsSection : public FormSection {
    Q_OBJECT
public:
    static constexpr int shownEntries = 12;

    explicit ProjectCostsSection(RunnerClient& runner, QWidget* parent = nullptr);

    // "3.5 h · 12 €"; only the euros under a tenth of an hour.
    static QString amount(const ProjectCost& cost);
    // Rounded to the nearest whole number, halves away from zero, written from the double so
    // that no amount overflows.
    static QString euros(double eur);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    RunnerClient& m_runner;
};
