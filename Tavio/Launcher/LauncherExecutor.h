#pragma once

#include "Family/FamilyAnswer.h"
#include "Tavio/Connector/ActionPerformer.h"

#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

class Assistant;
class Clock;
class DayModel;
class Defaults;
class HubClient;
class LauncherApps;
class LauncherChat;
class LauncherForms;
class LauncherSearch;
class LauncherState;
class RunnerClient;
class Windows;
class Workspace;

// The launcher's executor of the catalogue's actions, for the chat's tools and the agent
// connector: each runs the action of that name with its text arguments and answers the French
// result; every failure is a text. Several calls may run at once. A call that ends while a
// question is asked puts its trace line and new buttons on the chat's last assistant turn.
class LauncherExecutor : public ActionPerformer {
    Q_OBJECT
public:
    // What the actions stand on; an absent one is skipped or its absence told.
    struct Services {
        Assistant& assistant;
        Workspace& workspace;
        Defaults& defaults;
        Clock& clock;
        HubClient& hub;
        DayModel& day;
        Windows* windows = nullptr; // absent: no window to place
        RunnerClient* runner = nullptr; // the agent runner; absent: runs unknown
    };

    // The state, the applications and the other parts must outlive the executor.
    LauncherExecutor(LauncherState& state, const LauncherApps& apps, LauncherSearch& search,
        LauncherForms& forms, LauncherChat& chat, Services services, QObject* parent = nullptr);
    ~LauncherExecutor() override;

    // Runs the catalogue action of that name with its arguments and answers the French result.
    QCoro::Task<QString> perform(QString name, QMap<QString, QString> arguments);
    // The agent connector's way in: perform, its result through done.
    void perform(const QString& action, const QMap<QString, QString>& arguments,
        TavioActionsUpstream::PerformDone done) override;

private:
    // What one action call gives: its result, its trace line and its buttons.
    struct ActionResult {
        QString text;
        std::optional<QString> trace = std::nullopt;
        QList<FamilyButton> buttons = {};
    };
    HubClient& hub() const;
    QCoro::Task<ActionResult> act(QString name, QMap<QString, QString> arguments);
    ActionResult openLinkAction(const QString& name);
    ActionResult timerAction(const QString& action);
    ActionResult reminderAction(const QString& text, const QString& when);
    ActionResult noteAction(const QString& title, const QString& body, bool odrin);
    QCoro::Task<ActionResult> windowAction(QString position);
    QCoro::Task<ActionResult> createProject(QString name, QString client);
    void complete(const ActionResult& result);
    // The read actions; nothing for another name.
    QCoro::Task<std::optional<ActionResult>> read(QString name, QMap<QString, QString> arguments);
    QCoro::Task<ActionResult> myDay();
    QCoro::Task<ActionResult> openTickets();
    QCoro::Task<ActionResult> figures(QString name);
    QCoro::Task<ActionResult> aiCost();
    QCoro::Task<ActionResult> openProject(QString name, QString app);
    QCoro::Task<ActionResult> companyCard(QString client);

    LauncherState& m_state;
    const LauncherApps& m_apps;
    LauncherSearch& m_search;
    LauncherForms& m_forms;
    LauncherChat& m_chat;
    Services m_services;
};
