// The toast cards redrawn: three cards and the folded button painted into the panel's picture
// at scale 2, as each frame of their animation is; 1,000 frames. The target is under 4 ms per
// frame.
#include "Tavio/Notch/ToastSnapshot.h"
#include "Tavio/Notch/ToastStackView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_PaintThreeCardsAndTheFold(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_toasts";
    char* argv[] = { name, nullptr };
    QApplication application(argc, argv);
    ToastStackView view(ToastSnapshot::sampleStack(), false, ToastActions(), true);
    view.resize(ToastStackView::stackWidth, view.naturalHeight());
    view.finishAnimations();
    QImage frame(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("per frame, three cards and the folded button at scale 2");
}
BENCHMARK(BM_PaintThreeCardsAndTheFold)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

BENCHMARK_MAIN();
