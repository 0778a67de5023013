#include "MCP/VunAppsUpstream.h"

#include "MCP/MCPTool.h"
#include "VunKit/VunLink.h"
#include "VunKit/VunRef.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// "vun:<kind>/<id>" for every kind at home in the app, in kind order.
QStringList examples(VunApp app)
{
    QStringList list;
    for (VunRef::Kind kind : VunRef::allKinds()) {
        if (home(kind) == app)
            list.append(u"vun:"_s + toString(kind) + u"/<id>"_s);
    }
    return list;
}

} // namespace

VunAppsUpstream::VunAppsUpstream(Open open)
    : m_open(std::move(open))
{
}

const QList<VunApp>& VunAppsUpstream::apps()
{
    static const QList<VunApp> list { VunApp::odrin, VunApp::garno, VunApp::quennel,
        VunApp::elvane };
    return list;
}

QString VunAppsUpstream::title(VunApp app)
{
    const QString raw = toString(app);
    return raw.left(1).toUpper() + raw.mid(1);
}

QString VunAppsUpstream::id() const
{
    return u"vun"_s;
}

void VunAppsUpstream::tools(ToolsDone done) const
{
    Tools tools;
    for (VunApp app : apps()) {
        const QStringList kinds = examples(app);
        tools.append(mcpToolDef(u"ouvrir_"_s + toString(app),
            u"Ouvre une fiche dans "_s + title(app) + u" sur cet ordinateur, par sa référence ("_s
                + kinds.join(u", "_s) + u"). Ne fait que montrer."_s,
            true, { { u"ref"_s, u"La référence, ex. "_s + kinds.value(0) } }, { u"ref"_s }));
    }
    done(std::move(tools));
}

void VunAppsUpstream::call(const QString& name, const QJsonObject& arguments, CallDone done) const
{
    using Outcome = MCPOutcome<QJsonObject>;
    const QString prefix = u"ouvrir_"_s;
    const auto app
        = name.startsWith(prefix) ? fromString<VunApp>(name.mid(prefix.size())) : std::nullopt;
    if (!app || !apps().contains(*app))
        return done(Outcome::failed(MCPUpstreamError::unknownTool(name)));

    const auto text = mcpArg(arguments, u"ref"_s);
    const auto ref = text ? VunRef::parse(*text) : std::nullopt;
    if (!ref) {
        return done(mcpText(
            u"Ce n'est pas une référence VUN : il faut vun:<sorte>/<id>, ex. vun:company/123."_s,
            true));
    }
    // Any valid reference goes to the app the tool names; the kind does not choose the app.
    const QString appTitle = title(*app);
    const QString refText = ref->description();
    m_open(VunLink::url(*ref, *app), [appTitle, refText, done = std::move(done)](bool opened) {
        if (opened)
            done(mcpText(refText + u" est ouvert dans "_s + appTitle + u'.'));
        else
            done(mcpText(appTitle + u" n'est pas installé sur cet ordinateur."_s, true));
    });
}
