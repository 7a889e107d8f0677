#include "synth/renderer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace tonbrix;

namespace {

// Renders the sound in blocks over and over, counting samples.
void render_blocks(benchmark::State& state, const SoundLine& line) {
    std::vector<std::int16_t> block(4096);
    synth::Renderer renderer(line);
    for (auto _ : state) {
        if (renderer.finished())
            renderer = synth::Renderer(line);
        benchmark::DoNotOptimize(renderer.render(block));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}

// One long note: the render loop, not the start of notes.
void render_note(benchmark::State& state) {
    SoundLine line;
    line.num_notes = 1;
    line.delay = 32767;
    line.direction = Direction::ascend;
    line.start_frequency = static_cast<double>(state.range(0));
    line.variance = 1;
    render_blocks(state, line);
}
BENCHMARK(render_note)->Arg(20)->Arg(440)->Arg(15000);

// Many short notes of changing pitch: the start of each note counts too.
void render_short_notes(benchmark::State& state) {
    SoundLine line;
    line.num_notes = 2000;
    line.delay = 5;
    line.pause = 1;
    line.loop_type = LoopType::wave;
    line.direction = Direction::ascend;
    line.start_frequency = 30;
    line.variance = 1.003;
    render_blocks(state, line);
}
BENCHMARK(render_short_notes);

} // namespace
