#pragma once

// --progress=FD: how far the sound files of a run have come, for a program that shows it.

#include "tonegen/tonegen.h"

#include <cstddef>
#include <span>

namespace tonbrix::tonegen {

// From now on the descriptor is told "DONE TOTAL\n", the samples written and the samples of
// all the sounds to write: at once, at most five times a second while they are written, and
// when the last one is. A line the reader has no room for is left out rather than waited for.
// A reader that has gone away stops the run as a hang-up does, leaving no file behind.
void report_progress(int fd, std::span<const NamedSound> sounds, int rate);

// Counts samples written; a line goes out when it is due.
void progress_made(std::size_t samples);

} // namespace tonbrix::tonegen
