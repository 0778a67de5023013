#include "Platform/CommandCaptureTool.h"

#include "Platform/CaptureLog.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString find(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// Rewrites the picture at path as a JPEG, for the tools that only write PNG.
bool toJpeg(const QString& path)
{
    QImage image;
    if (!image.load(path))
        return false;
    return image.save(path, "JPG", 90);
}

} // namespace

CommandCaptureTool::CommandCaptureTool(QObject* parent)
    : QObject(parent)
{
}

std::optional<QString> CommandCaptureTool::toolName()
{
    for (const QString& name : { u"gnome-screenshot"_s, u"spectacle"_s, u"maim"_s })
        if (!find(name).isEmpty())
            return name;
    if (!find(u"grim"_s).isEmpty() && !find(u"slurp"_s).isEmpty())
        return u"grim"_s;
    return std::nullopt;
}

void CommandCaptureTool::captureZone(const QString& path, bool jpeg, std::function<void(bool)> done)
{
    const std::optional<QString> name = toolName();
    if (!name) {
        qCWarning(lcCapture)
            << "Tavio: aucun outil de capture (gnome-screenshot, spectacle, maim, grim)";
        done(false);
        return;
    }
    const QString program = find(*name);
    // The PNG-only tools are converted once they are done.
    const auto converted
        = [path, jpeg, done](bool ok, const QByteArray&) { done(ok && (!jpeg || toJpeg(path))); };
    if (name == u"gnome-screenshot") {
        run(program, { u"-a"_s, u"-f"_s, path }, converted);
    } else if (name == u"spectacle") {
        run(program, { u"-b"_s, u"-n"_s, u"-r"_s, u"-o"_s, path }, converted);
    } else if (name == u"maim") {
        run(program, { u"-s"_s, u"-f"_s, jpeg ? u"jpg"_s : u"png"_s, path },
            [done](bool ok, const QByteArray&) { done(ok); });
    } else {
        const QString grim = program;
        run(find(u"slurp"_s), {},
            [this, grim, path, jpeg, done](bool ok, const QByteArray& output) {
                const QString geometry = QString::fromUtf8(output).trimmed();
                if (!ok || geometry.isEmpty()) {
                    done(false);
                    return;
                }
                run(grim, { u"-g"_s, geometry, u"-t"_s, jpeg ? u"jpeg"_s : u"png"_s, path },
                    [done](bool written, const QByteArray&) { done(written); });
            });
    }
}

void CommandCaptureTool::run(const QString& program, const QStringList& arguments,
    std::function<void(bool, const QByteArray&)> finished)
{
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Either signal may come first, or both; the caller hears once.
    auto once = std::make_shared<std::function<void(bool, const QByteArray&)>>(std::move(finished));
    const auto report = [process, once](bool ok) {
        if (!*once)
            return;
        const auto callback = std::move(*once);
        *once = nullptr;
        const QByteArray output = ok ? process->readAllStandardOutput() : QByteArray();
        process->deleteLater();
        callback(ok, output);
    };
    connect(process, &QProcess::finished, this,
        [process, report](int code, QProcess::ExitStatus status) {
            report(status == QProcess::NormalExit && code == 0);
        });
    connect(
        process, &QProcess::errorOccurred, this, [process, report](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                qCWarning(lcCapture) << "Tavio: capture impossible à lancer" << process->program()
                                     << process->errorString();
                report(false);
            }
        });
    process->start(program, arguments);
}
