// The Sound Picture's repaint at its usual size: the layout of the bars and their painting,
// and with the bars read from the schedule first, as a keystroke in a field costs it.
#include "picture/sound_picture.h"
#include "ui/sound_picture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

using namespace tonbrix;

namespace {

SoundLine many_notes(Integer notes, double start, double factor) {
    SoundLine line;
    line.num_notes = notes;
    line.delay = 1;
    line.pause = 0;
    line.direction = Direction::ascend;
    line.start_frequency = start;
    line.variance = factor;
    return line;
}

// Mostly above the speaker's range: silent bars.
SoundLine mostly_silent(Integer notes) {
    return many_notes(notes, 15000, 1.01);
}

// All heard, climbing slowly.
SoundLine all_heard(Integer notes) {
    return many_notes(notes, 100, 1.0001);
}

void repaint(benchmark::State& state, const SoundLine& line, bool read_schedule) {
    SoundPictureView view(nullptr);
    view.resize(view.sizeHint());
    view.show_bars(picture::bars_of(line));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (read_schedule)
            view.show_bars(picture::bars_of(line));
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void repaint_mostly_silent(benchmark::State& state) {
    repaint(state, mostly_silent(static_cast<Integer>(state.range(0))), false);
}
BENCHMARK(repaint_mostly_silent)->Arg(2000)->Arg(32767)->Unit(benchmark::kMillisecond);

void repaint_all_heard(benchmark::State& state) {
    repaint(state, all_heard(static_cast<Integer>(state.range(0))), false);
}
BENCHMARK(repaint_all_heard)->Arg(2000)->Arg(32767)->Unit(benchmark::kMillisecond);

// A keystroke: the schedule read again, then the repaint.
void keystroke(benchmark::State& state) {
    repaint(state, mostly_silent(static_cast<Integer>(state.range(0))), true);
}
BENCHMARK(keystroke)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Drawn offscreen, unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
