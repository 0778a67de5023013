#include "Tavio/Tools/PersonSetup.h"

#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/InternalNotifications.h"
#include "Hub/HubClient.h"
#include "Notifications/SourcesConfig.h"
#include "Platform/Workspace.h"
#include "Tavio/Tools/Machine.h"
#include "VunLinks/LinkFailure.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSetup, "fr.vun.tavio.setup")

namespace {

const QString givenKey = u"setup.givenLinks"_s;

QSet<QString> givenLinks(const Defaults& defaults)
{
    QSet<QString> given;
    for (const QVariant& item : defaults.list(givenKey).value_or(QVariantList {})) {
        if (item.metaType().id() == QMetaType::QString)
            given.insert(item.toString());
    }
    return given;
}

} // namespace

namespace PersonSetup {

void refresh(HubClient& client, Defaults& defaults, InternalNotifications& notifications)
{
    // Dropping the task leaves it running to its end.
    [[maybe_unused]] QCoro::Task<> task
        = refresh(client, defaults, LinkStore::standard(), notifications);
}

QCoro::Task<> refresh(
    HubClient& client, Defaults& defaults, LinkStore links, InternalNotifications& notifications)
{
    std::optional<TavioSetup> setup;
    try {
        setup = co_await client.setup();
    } catch (const Failure& failure) {
        qCInfo(lcSetup).noquote() << u"Tavio: réglages personnels non lus (%1)"_s.arg(
            failure.description());
        co_return;
    } catch (...) {
        co_return;
    }
    if (setup)
        apply(*setup, defaults, links, notifications);
}

void apply(const TavioSetup& setup, Defaults& defaults, const LinkStore& links,
    InternalNotifications& notifications)
{
    try {
        setup.save(TavioSetup::url());
    } catch (const Failure& failure) {
        // The links and openers still apply.
        qCWarning(lcSetup).noquote()
            << u"Tavio: setup.json non écrit (%1)"_s.arg(failure.description());
    }

    QSet<QString> given = givenLinks(defaults);
    const QList<QuickLink> fresh = setup.newLinks(given);
    if (!fresh.isEmpty()) {
        try {
            links.merge(fresh);
            for (const QuickLink& link : fresh)
                given.insert(link.url.toLower());
            QStringList stored(given.cbegin(), given.cend());
            stored.sort();
            defaults.set(givenKey, stored);
        } catch (const LinkFailure& failure) {
            // Not recorded as given: offered again at the next refresh.
            qCWarning(lcSetup).noquote()
                << u"Tavio: liens non ajoutés (%1)"_s.arg(failure.description());
        }
    }

    bool changed = false;
    try {
        SourcesConfig::update(SourcesConfig::url(), [&](SourcesConfig& config) {
            const SourcesConfig merged = setup.merged(config);
            changed = merged != config;
            config = merged;
            return changed;
        });
    } catch (const Failure& failure) {
        qCWarning(lcSetup).noquote()
            << u"Tavio: ouvreurs non ajoutés (%1)"_s.arg(failure.description());
        return;
    }
    if (changed)
        Q_EMIT notifications.tavioSourcesChanged();
}

void seedLinksIfNew(const Workspace& workspace, Defaults& defaults, const LinkStore& links)
{
    const QFileInfo file(links.path());
    if (file.exists() || file.isSymLink())
        return;
    std::optional<QUrl> sandbox;
    if (Machine::installed(bundleID(VunApp::elvane), workspace))
        sandbox = QUrl::fromLocalFile(Machine::home() + u"/Documents/Elvane/Bac à sable/"_s);
    const QList<QuickLink> starters = starterLinks(sandbox);
    try {
        // Another writer may have made the file since the check: it is then left as it is.
        if (!links.create(starters))
            return;
    } catch (const LinkFailure& failure) {
        qCWarning(lcSetup).noquote()
            << u"Tavio: liens de départ non écrits (%1)"_s.arg(failure.description());
    }
    QStringList given;
    for (const QuickLink& link : starters)
        given.append(link.url.toLower());
    defaults.set(givenKey, given);
}

} // namespace PersonSetup
