#pragma once

// A sound rendered in blocks for a writer: inline, or ahead of the writes by threads of their
// own. The blocks' sizes follow a plan; the samples are the same whatever the plan and the
// threads.

#include "model/sound_line.h"
#include "synth/renderer.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace tonbrix::tonegen {

// Where the blocks of a sound end. A file's plan starts with a block of a few milliseconds,
// header included, so that the first samples leave at once whatever the sound's length; each
// block after it doubles the bytes written so far, up to the largest block, so that from then
// on every write starts and ends on a multiple of the file system's block.
class BlockPlan {
public:
    // header_bytes go before the first block; first_bytes and largest_bytes count the header
    // too, and largest_bytes is first_bytes times a power of two.
    BlockPlan(std::size_t header_bytes, std::size_t sample_bytes, std::size_t first_bytes,
              std::size_t largest_bytes);

    // Every block the same number of samples.
    static BlockPlan fixed(std::size_t samples);
    // A file's plan for a file system whose preferred block is io_block bytes.
    static BlockPlan for_file(std::size_t header_bytes, std::size_t sample_bytes,
                              std::size_t io_block);

    // The samples before the end of block k, and in it.
    std::int64_t end(std::size_t block) const;
    std::size_t samples(std::size_t block) const;
    std::size_t largest_samples() const;

private:
    std::int64_t header_, sample_bytes_, first_, largest_;
    std::size_t doublings_ = 0; // blocks after the first that grow
};

// The processors this program may run on, which taskset or a container may make fewer than the
// machine has.
std::size_t processors_to_use();

// Blocks rendered as they are asked for.
template <typename Sample> class RenderInline {
public:
    RenderInline(const SoundLine& sound, synth::RenderSettings settings, BlockPlan plan)
        : renderer_(sound, settings), plan_(plan),
          block_(std::make_unique_for_overwrite<Sample[]>(plan.largest_samples())) {}

    // The next block, empty at the end of the sound; valid until the next call.
    std::span<const Sample> next() {
        const std::span<Sample> block(block_.get(), plan_.samples(taken_++));
        return block.first(renderer_.render(block));
    }

private:
    synth::Renderer renderer_;
    BlockPlan plan_;
    std::unique_ptr<Sample[]> block_; // left unset: only what the blocks fill is touched
    std::size_t taken_ = 0;
};

// Blocks rendered by threads of their own while the caller writes the blocks rendered before:
// each thread has a renderer of its own and takes its turn with the blocks, skipping the
// others', and the blocks wait in a ring of slots, so that rendering keeps ahead of the writes.
// The first blocks the caller renders itself, as they are asked for, so that they need not
// wait for a thread to start. Once the caller stops asking, the threads stop at the end of the
// block under way.
template <typename Sample> class RenderAhead {
public:
    RenderAhead(const SoundLine& sound, synth::RenderSettings settings, BlockPlan plan,
                std::size_t renderers, std::size_t slots, std::size_t own_blocks = 0)
        : plan_(plan), slots_(std::max(slots, renderers)), counts_(slots_), held_(slots_, empty),
          own_blocks_(own_blocks), written_(own_blocks) {
        // Left unset: a slot's pages are first touched by the thread that renders into it.
        blocks_.reserve(slots_);
        for (std::size_t slot = 0; slot < slots_; ++slot)
            blocks_.push_back(std::make_unique_for_overwrite<Sample[]>(plan.largest_samples()));
        if (own_blocks > 0)
            own_.emplace(sound, settings, plan);
        for (std::size_t first = 0; first < renderers; ++first)
            threads_.emplace_back([=, this] { render(sound, settings, first, renderers); });
    }
    ~RenderAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // The next block, empty at the end of the sound; valid until the next call.
    std::span<const Sample> next() {
        if (handed_own_ < own_blocks_) {
            ++handed_own_;
            return own_->next();
        }
        own_.reset(); // its tables and block are not needed again
        std::unique_lock lock(mutex_);
        if (taken_) {
            held_[written_ % slots_] = empty;
            ++written_;
            changed_.notify_all();
        }
        const std::size_t slot = written_ % slots_;
        changed_.wait(lock, [&] { return held_[slot] == written_; });
        taken_ = true;
        return {blocks_[slot].get(), counts_[slot]};
    }

private:
    static constexpr std::size_t empty = static_cast<std::size_t>(-1);

    // Blocks first, first + turns, ... until an empty one: the end of the sound. Each thread
    // gives one, as the block after the last samples may be anyone's.
    void render(const SoundLine& sound, synth::RenderSettings settings, std::size_t first,
                std::size_t turns) {
        synth::Renderer renderer(sound, settings);
        const std::size_t start = own_blocks_ + first;
        renderer.skip(start ? plan_.end(start - 1) : 0);
        for (std::size_t block = start;; block += turns) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || block < written_ + slots_; });
            if (stopping_)
                return;
            const std::size_t slot = block % slots_;
            lock.unlock();
            const std::size_t count =
                renderer.render(std::span<Sample>(blocks_[slot].get(), plan_.samples(block)));
            renderer.skip(plan_.end(block + turns - 1) - plan_.end(block));
            lock.lock();
            counts_[slot] = count;
            held_[slot] = block;
            changed_.notify_all();
            if (count == 0)
                return;
        }
    }

    BlockPlan plan_;
    std::size_t slots_;
    std::vector<std::unique_ptr<Sample[]>> blocks_;
    std::vector<std::size_t> counts_;
    std::vector<std::size_t> held_; // the block each slot holds, or empty
    std::size_t own_blocks_;        // the caller's, before the threads'
    std::size_t handed_own_ = 0;
    std::optional<RenderInline<Sample>> own_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t written_; // blocks
    bool taken_ = false;  // whether the block at written_ has been handed out
    bool stopping_ = false;
    std::vector<std::thread> threads_; // last: they start once the rest is ready
};

} // namespace tonbrix::tonegen
