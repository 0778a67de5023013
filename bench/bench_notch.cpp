// The notch's drawing on the offscreen platform: the LED face at scale 1 (its glow on), and the
// whole notch with a glance under it (the face at the strip's scale, the title, the detail line
// and the buttons), each painted 1,000 times into an image. Target: under 4 ms a frame, a quarter
// of a 60 Hz frame. Also the notifications window over a full inbox of 500, painted the same way.
#include "Assistant/AssistantRig.h"
#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Notch/InboxWindowController.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "support/FakePasteboard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void paintInto(QWidget& widget, QImage& image)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void BM_face(benchmark::State& state)
{
    AvatarView face(Mood::idle, 1);
    QImage image(face.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintInto(face, image);
}
BENCHMARK(BM_face)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_notchWithGlance(benchmark::State& state)
{
    AssistantRig rig;
    Assistant& assistant = rig.make();
    FakePasteboard pasteboard;
    ScriptRunner scripts(pasteboard, rig.clock);
    NotchView view(assistant, scripts, NotchGeometry { 200, 37, QGuiApplication::primaryScreen() });
    view.resize(560, 101);
    assistant.notices().sendTest(Level::interrupt);
    if (!view.glanceView())
        qFatal("no glance to draw");
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintInto(view, image);
}
BENCHMARK(BM_notchWithGlance)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_inboxWindow(benchmark::State& state)
{
    AssistantRig rig;
    Assistant& assistant = rig.make();
    Inbox inbox;
    const QStringList sources { u"Orbeline"_s, u"Ruddo"_s, u"Vigilo"_s, u"Serveurs"_s };
    for (int i = 0; i < Inbox::limit; ++i) {
        TavioNotification n = note(u"n%1"_s.arg(i), i % 3 ? Level::glance : Level::interrupt,
            u"Notification numéro %1"_s.arg(i), sources.at(i % sources.size()));
        n.date = rig.clock.now().addSecs(-600 * i);
        inbox.items.append(n);
        if (i % 2)
            inbox.unread.insert(n.id);
    }
    assistant.notices().setInbox(std::move(inbox));
    InboxWindowController inboxWindow;
    inboxWindow.show(assistant, rig.clock);
    QWidget* window = inboxWindow.window();
    QCoreApplication::processEvents();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintInto(*window, image);
    window->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_inboxWindow)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
