#pragma once

// --progress=FD: how far the sound files of a run have come, or how far the sound played has
// been heard, for a program that shows it.

#include "tonegen/tonegen.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tonbrix::tonegen {

// From now on the descriptor is told "DONE TOTAL\n", in samples of all the sounds of the run:
// at once, then as they come. A line the reader has no room for is left out rather than
// waited for. A reader that has gone away stops the run as a hang-up does, leaving no file
// behind.
void report_progress(int fd, std::span<const NamedSound> sounds, int rate);

// Written to a file: counts the samples written; a line goes out at most five times a second,
// and when the last one is written.
void progress_made(std::size_t samples);

// Played: the samples heard so far, the output's latency taken off; a line goes out each time
// it moves (the outputs tell it every few milliseconds), and TOTAL TOTAL once the sound has
// been heard in full.
void progress_heard(std::int64_t samples);

} // namespace tonbrix::tonegen
