#pragma once

#include "MCP/MCPUpstream.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The assistant's own actions as tools; its owner's perform function runs them.
class TavioActionsUpstream final : public MCPUpstream {
public:
    // The result text; nothing when nothing could run (the launcher is not there yet).
    using PerformDone = std::function<void(std::optional<QString>)>;
    using Perform = std::function<void(
        const QString& action, const QMap<QString, QString>& arguments, PerformDone done)>;

    explicit TavioActionsUpstream(Perform perform);

    QString id() const override;
    void tools(ToolsDone done) const override;
    bool fixedTools() const override { return true; }
    void call(const QString& name, const QJsonObject& arguments, CallDone done) const override;

private:
    Perform m_perform;
};
