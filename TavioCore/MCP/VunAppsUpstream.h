#pragma once

#include "MCP/MCPUpstream.h"
#include "VunKit/VunApp.h"

#include <QList>
#include <QUrl>

#include <functional>

// One read-only tool per family app, "ouvrir_<app>", that opens the app at a reference. It
// only shows; the opener (injected) does the opening.
class VunAppsUpstream final : public MCPUpstream {
public:
    using OpenDone = std::function<void(bool opened)>;
    using Open = std::function<void(const QUrl& link, OpenDone done)>;

    explicit VunAppsUpstream(Open open);

    // odrin, garno, quennel, elvane.
    static const QList<VunApp>& apps();
    // The raw name with a capital: "Odrin".
    static QString title(VunApp app);

    QString id() const override;
    void tools(ToolsDone done) const override;
    bool fixedTools() const override { return true; }
    void call(const QString& name, const QJsonObject& arguments, CallDone done) const override;

private:
    Open m_open;
};
