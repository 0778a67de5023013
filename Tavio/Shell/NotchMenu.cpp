/*
 * Builds the notch's right-click menu as a list of rows, each a title with an action or children.
 * Rows are computed afresh from the assistant's state on each call, and their actions run later,
 * when a row is chosen. Those actions refer to this object's model, so the menu object has to
 * outlive the rows it returned.
 */
#include "Tavio/Shell/NotchMenu.h"

#include "Notifications/SourcesConfig.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Assistant.h"
#include "Time/ThemeStore.h"

#include <QUrl>

using namespace Qt::StringLiterals;

NotchMenu::Files NotchMenu::Files::standard()
{
    return { SourcesConfig::url(), ThemeStore::standard().path() };
}

NotchMenu::NotchMenu(MenuModel::Services services, Files files)
    : m_model(std::move(services))
    , m_files(std::move(files))
{
}

QString NotchMenu::moodTitle(Mood mood)
{
    // The face's own names.
    return caption(mood);
}

QList<MenuRow> NotchMenu::rows() const
{
    const MenuModel& model = m_model;
    Assistant& assistant = model.services().assistant;
    Workspace& workspace = model.services().workspace;
    // Opens a file the store has just made sure of: a missing one is written with its
    // defaults (never over one it cannot read); one that does not open beeps.
    const auto opener = [&model, &workspace](QString path, std::function<void()> ensure) {
        // The path and the ensuring step are copied into the action, because the opener's
        // arguments are gone when it runs; the model and the workspace are references.
        return [&model, &workspace, path, ensure] {
            ensure();
            if (!workspace.open(QUrl::fromLocalFile(path)))
                model.beep();
        };
    };

    QList<MenuRow> rows;
    rows.append(model.samplesItem());
    const QString sources = m_files.sources;
    rows.append(MenuRow { .title = u"Modifier les sources…"_s,
        .action = opener(sources, [sources] { SourcesConfig::load(sources); }) });
    // Checked on each call, so the row is absent from the next menu once Google is signed in.
    if (!assistant.connections().googleSignedIn())
        rows.append(MenuRow { .title = u"Connecter Google Chat…"_s,
            .action = [&assistant] { assistant.connections().connectGoogleChat(); } });

    MenuRow moods { .title = u"Aperçu des humeurs"_s };
    for (Mood mood : allMoods())
        moods.children.append(MenuRow { .title = moodTitle(mood), .action = [&assistant, mood] {
                                           // The preview is set before the refresh, which would
                                           // otherwise work from the previous choice.
                                           assistant.setPreview(mood);
                                           assistant.refreshMood();
                                       } });
    moods.children.append(MenuRow::line());
    moods.children.append(MenuRow { .title = u"Humeur réelle"_s, .action = [&assistant] {
                                       // An empty preview ends the override, and the refresh
                                       // brings the real mood back.
                                       assistant.setPreview(std::nullopt);
                                       assistant.refreshMood();
                                   } });
    rows.append(moods);

    const QString themes = m_files.themes;
    rows.append(MenuRow { .title = u"Modifier les thèmes…"_s,
        .action = opener(themes, [themes] { ThemeStore(themes).load(); }) });
    rows.append(model.settingsItem());
    rows.append(model.onboardingItem());
    rows.append(model.updateItem());
    rows.append(MenuRow::line());
    rows.append(model.quitItem(u"Quitter"_s));
    return rows;
}
