#pragma once

#include "Platform/CaptureTool.h"

#include <QObject>
#include <QStringList>

#include <optional>

// Zone capture by the first screenshot program found on PATH: gnome-screenshot, spectacle, maim,
// then grim with slurp (Wayland). Each runs with an argument list, never through a shell; the
// picture is converted to JPEG here when the tool cannot write one.
class CommandCaptureTool final : public QObject, public CaptureTool {
    Q_OBJECT
public:
    explicit CommandCaptureTool(QObject* parent = nullptr);

    void captureZone(const QString& path, bool jpeg, std::function<void(bool)> done) override;

    // The tool that would run now, looked up again on every call so a new install counts.
    static std::optional<QString> toolName();

private:
    // Runs one program; `finished` gets whether it exited with status 0, and its output.
    void run(const QString& program, const QStringList& arguments,
        std::function<void(bool, const QByteArray&)> finished);
};
