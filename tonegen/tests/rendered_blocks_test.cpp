#include "tonegen/rendered_blocks.h"

#include "tonegen/tests/tonegen_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tonbrix;
using namespace tonbrix::tonegen;

namespace {

// Notes that start and end inside blocks, a silent one and pauses: 6.7 s, several of a file's
// largest blocks.
SoundLine several_notes() {
    SoundLine line;
    line.num_notes = 7;
    line.delay = 450;
    line.pause = 31;
    line.loop_type = LoopType::wave;
    line.direction = Direction::ascend;
    line.start_frequency = 2500;
    line.variance = 2.2; // up to 28 kHz, which is silent
    return line;
}

std::vector<std::int16_t> whole(const SoundLine& line) {
    synth::Renderer renderer(line);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(renderer.total_samples()));
    EXPECT_EQ(renderer.render(std::span(samples)), samples.size());
    return samples;
}

template <typename Blocks> std::vector<std::int16_t> drained(Blocks& blocks) {
    std::vector<std::int16_t> samples;
    for (std::span<const std::int16_t> block; !(block = blocks.next()).empty();)
        samples.insert(samples.end(), block.begin(), block.end());
    return samples;
}

} // namespace

TEST(BlockPlan, FirstBlockIsSmallAndLaterWritesAreAligned) {
    struct Case {
        std::size_t header, sample_bytes, io_block;
        std::size_t first_samples; // the first block's, beside the header
    };
    for (const Case c : {Case{44, 2, 4096, 234}, Case{80, 4, 4096, 108}, Case{44, 1, 4096, 468},
                         Case{44, 3, 4096, 156}, Case{44, 2, 1 << 20, 234}}) {
        SCOPED_TRACE(std::to_string(c.sample_bytes) + " bytes a sample, file system block " +
                     std::to_string(c.io_block));
        const BlockPlan plan = BlockPlan::for_file(c.header, c.sample_bytes, c.io_block);
        EXPECT_EQ(plan.samples(0), c.first_samples);
        const std::size_t largest_bytes = plan.largest_samples() * c.sample_bytes;
        EXPECT_GE(largest_bytes, c.io_block);
        std::size_t previous = 0;
        for (std::size_t block = 0; block < 40; ++block) {
            const std::size_t samples = plan.samples(block);
            EXPECT_LE(samples, plan.largest_samples());
            // Blocks only grow; three bytes a sample give a third of a block, rounded.
            EXPECT_GE(samples + (c.sample_bytes == 3), previous) << block;
            previous = samples;
            const auto end_bytes =
                static_cast<std::size_t>(plan.end(block)) * c.sample_bytes + c.header;
            // From the block that reaches the file system's block, each ends on a multiple of
            // it, or as near below as whole samples of three bytes come.
            if (end_bytes + c.sample_bytes > c.io_block) {
                EXPECT_LT((c.io_block - end_bytes % c.io_block) % c.io_block,
                          c.sample_bytes == 3 ? 3u : 1u)
                    << block;
            }
        }
        EXPECT_GE(previous * c.sample_bytes + c.sample_bytes, largest_bytes);
    }
    const BlockPlan fixed = BlockPlan::fixed(32768);
    for (std::size_t block = 0; block < 5; ++block)
        EXPECT_EQ(fixed.samples(block), 32768u);
}

// Whatever the blocks and however many threads render them, the same samples in order.
TEST(RenderedBlocks, TheSameSamplesWhateverTheBlocksAndThreads) {
    const SoundLine line = several_notes();
    const std::vector<std::int16_t> expected = whole(line);
    ASSERT_GT(expected.size(), 4 * BlockPlan::for_file(44, 2, 4096).largest_samples());
    for (const std::size_t samples : {1u, 7u}) {
        RenderInline<std::int16_t> inline_blocks(line, {}, BlockPlan::fixed(samples));
        EXPECT_EQ(drained(inline_blocks), expected) << samples << " samples a block";
    }
    const std::vector<std::pair<const char*, BlockPlan>> plans{
        {"1000 samples", BlockPlan::fixed(1000)},
        {"a 16-bit file's", BlockPlan::for_file(44, 2, 4096)},
        {"a 24-bit file's", BlockPlan::for_file(44, 3, 4096)},
        {"growing from 3 to 3072", BlockPlan(0, 1, 3, 3072)},
    };
    for (const auto& [name, plan] : plans) {
        SCOPED_TRACE(name);
        RenderInline<std::int16_t> inline_blocks(line, {}, plan);
        EXPECT_EQ(drained(inline_blocks), expected);
        for (const std::size_t renderers : {1u, 2u, 3u})
            for (const std::size_t slots : {1u, 4u})
                // The caller's own first blocks: none, some, and more than the sound has.
                for (const std::size_t own : {0u, 3u, 100000u}) {
                    SCOPED_TRACE(std::to_string(renderers) + " threads, " + std::to_string(slots) +
                                 " slots, " + std::to_string(own) + " blocks of the caller's");
                    RenderAhead<std::int16_t> ahead(line, {}, plan, renderers, slots, own);
                    EXPECT_EQ(drained(ahead), expected);
                }
    }
}

// A writer that stops asking stops the threads at the end of their blocks: with a sound that
// renders for days, this returns only if they stop.
TEST(RenderedBlocks, ThreadsStopWhenTheWriterStops) {
    const SoundLine endless = tonegen_test::endless();
    for (const std::size_t own : {0u, 1u}) {
        RenderAhead<std::int16_t> ahead(endless, {}, BlockPlan::for_file(44, 2, 4096), 2, 4, own);
        EXPECT_EQ(ahead.next().size(), 234u);
        EXPECT_EQ(ahead.next().size(), 256u);
    }
}
