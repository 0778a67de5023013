/*
 * Mirrors the costs and the error held by the runner's client. rebuild() discards all the rows and
 * makes them again, once in the constructor and then at each of the client's two change signals.
 * Showing the section only starts a load; it doesn't touch the rows itself.
 */
#include "Tavio/Settings/ProjectCostsSection.h"

#include "Runner/RunnerClient.h"
#include "Tavio/Settings/Palette.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

using namespace Qt::StringLiterals;

ProjectCostsSection::ProjectCostsSection(RunnerClient& runner, QWidget* parent)
    : FormSection(u"Coût par projet (ce mois)"_s, parent)
    , m_runner(runner)
{
    setObjectName(u"projectCosts"_s);
    setFooter(
        u"Temps passé dans Zaro, rangé par dossier de projet Ruddo, et coût IA estimé au prix public (Claude Code, Codex, Ruddo), abonnements compris ou non."_s);
    connect(&m_runner, &RunnerClient::costsChanged, this, &ProjectCostsSection::rebuild);
    connect(&m_runner, &RunnerClient::costsErrorChanged, this, &ProjectCostsSection::rebuild);
    rebuild();
}

QString ProjectCostsSection::euros(double eur)
{
    // Adding zero turns the -0 of a small negative amount into 0.
    const double whole = std::round(eur) + 0.0;
    return QString::number(whole, 'f', 0) + u" €"_s;
}

QString ProjectCostsSection::amount(const ProjectCost& cost)
{
    // 3.46 hours give "3.5 h · " before the euros. The test uses the unrounded value, so 0.09 is
    // left out although it would print as 0.1.
    QString text;
    if (cost.hours >= 0.1)
        text = QString::asprintf("%.1f h · ", cost.hours);
    return text + euros(cost.eur);
}

void ProjectCostsSection::showEvent(QShowEvent* event)
{
    FormSection::showEvent(event);
    // The task is dropped on purpose: a QCoro coroutine goes on without its handle, so showing
    // never waits for the load.
    [[maybe_unused]] QCoro::Task<> loading = m_runner.loadCosts();
}

void ProjectCostsSection::rebuild()
{
    // takeAt() gives up the layout item but doesn't delete its widget, so both are deleted here.
    while (QLayoutItem* item = rows()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<QString>& error = m_runner.costsError();
    const QList<ProjectCost>& costs = m_runner.costs();
    // An error takes precedence over the empty text. With an error and three costs, the error line
    // comes first and the three rows follow.
    if (error || costs.isEmpty()) {
        QLabel* line
            = SettingsStyle::label(error.value_or(u"Rien encore ce mois-ci."_s), Palette::quiet);
        line->setObjectName(error ? u"error"_s : u"none"_s);
        line->setContentsMargins(10, 6, 10, 6);
        addRow(line);
    }
    // An earlier load's entries stay under a later failure.
    for (qsizetype i = 0; i < costs.size() && i < shownEntries; ++i) {
        // Entries keep the client's order: of 20 costs, the first 12 get a row.
        const ProjectCost& cost = costs.at(i);
        auto* line = new QWidget;
        line->setObjectName(u"cost:"_s + QString::number(i));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(10, 4, 10, 4);
        // An empty id means the cost belongs to no project, and its name is then ignored.
        QLabel* label = SettingsStyle::label(
            cost.id.isEmpty() ? u"Sans projet"_s : cost.name, Palette::text, line);
        label->setObjectName(u"label"_s);
        layout->addWidget(label, 1);
        // The session font's digits are all of one width already.
        QLabel* value = SettingsStyle::label(amount(cost), Palette::text, line);
        value->setObjectName(u"value"_s);
        value->setWordWrap(false);
        layout->addWidget(value);
        addRow(line);
    }
}
