#pragma once

// The WAV files tonegen writes: mono, PCM of 8, 16 or 24 bits or 32-bit floating point. A
// sound's length is known from its schedule before the first sample, so the header comes
// first and the file streams, to a pipe too, without ever seeking back.

#include "base/sound_formats.h"

#include <cstdint>
#include <span>
#include <string>

namespace tonbrix::tonegen {

int bits_of(SampleDepth depth);

// The bytes before the samples: the RIFF header, the format (an extensible one for floating
// point, with its fact chunk), and the data chunk's head.
std::string wav_header(SampleDepth depth, int rate, std::int64_t samples);

// The most samples a WAV file holds, its sizes being 32-bit.
std::int64_t max_wav_samples(SampleDepth depth);

// A sample of that many bits, signed, from a fraction of full scale: rounded half away from
// zero, and full scale itself one step short of the top.
std::int32_t whole_sample(float level, int bits);

// Appends the samples as the WAV file holds them: little-endian, 8-bit ones unsigned. The
// data chunk ends on an even byte: wav_padding() gives the byte a sound of an odd length
// ends with.
void append_wav_samples(std::span<const float> levels, SampleDepth depth, std::string& bytes);
std::string wav_padding(SampleDepth depth, std::int64_t samples);

} // namespace tonbrix::tonegen
