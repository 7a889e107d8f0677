#include "tonegen/rendered_blocks.h"

#include <bit>
#include <sched.h>

namespace tonbrix::tonegen {

namespace {

// A few milliseconds of sound at any depth, header included: 234 samples of 16 bits.
constexpr std::size_t first_block_bytes = 512;
// Writes this large or larger cost no more a byte than larger ones; smaller ones still fit
// the processor's cache beside what renders them.
constexpr std::size_t least_largest_block_bytes = 128 * 1024;

} // namespace

BlockPlan::BlockPlan(std::size_t header_bytes, std::size_t sample_bytes, std::size_t first_bytes,
                     std::size_t largest_bytes)
    : header_(static_cast<std::int64_t>(header_bytes)),
      sample_bytes_(static_cast<std::int64_t>(sample_bytes)),
      first_(static_cast<std::int64_t>(first_bytes)),
      largest_(static_cast<std::int64_t>(largest_bytes)),
      doublings_(static_cast<std::size_t>(std::countr_zero(largest_bytes / first_bytes))) {
}

BlockPlan BlockPlan::fixed(std::size_t samples) {
    return {0, 1, samples, samples};
}

BlockPlan BlockPlan::for_file(std::size_t header_bytes, std::size_t sample_bytes,
                              std::size_t io_block) {
    const std::size_t largest = std::bit_ceil(std::max(io_block, least_largest_block_bytes));
    return {header_bytes, sample_bytes, first_block_bytes, largest};
}

std::int64_t BlockPlan::end(std::size_t block) const {
    const std::int64_t bytes = block <= doublings_
                                   ? first_ << block
                                   : largest_ * static_cast<std::int64_t>(block - doublings_ + 1);
    return (bytes - header_) / sample_bytes_;
}

std::size_t BlockPlan::samples(std::size_t block) const {
    return static_cast<std::size_t>(end(block) - (block ? end(block - 1) : 0));
}

std::size_t BlockPlan::largest_samples() const {
    // Samples of three bytes take a third of a block's bytes rounded one way or the other.
    return static_cast<std::size_t>((largest_ + sample_bytes_ - 1) / sample_bytes_);
}

std::size_t processors_to_use() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

} // namespace tonbrix::tonegen
