// The notch's drawing on the offscreen platform: the LED face at scale 1 (its glow on), and the
// whole notch with a glance under it (the face at the strip's scale, the title, the detail line
// and the buttons), each painted 1,000 times into an image. Target: under 4 ms a frame, a quarter
// of a 60 Hz frame.
#include "Assistant/AssistantRig.h"
#include "Tavio/Notch/AvatarView.h"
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
    assistant.sendTest(Level::interrupt);
    if (!view.glanceView())
        qFatal("no glance to draw");
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintInto(view, image);
}
BENCHMARK(BM_notchWithGlance)->Iterations(1000)->Unit(benchmark::kMillisecond);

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
