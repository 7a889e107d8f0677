/*
 * Turns a depth, a rate and a count of samples into the bytes of a WAV file: a header, the
 * converted samples and, after an odd number of bytes, one zero byte. A caller joins wav_header(),
 * the output of append_wav_samples() and wav_padding() in that order, with one depth throughout.
 * Nothing is remembered between the calls, so the count given to the header must match the samples
 * appended. It must also stay within max_wav_samples(), because the header's sizes are 32-bit
 * fields.
 */
#include "tonegen/wav_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tonbrix::tonegen {

namespace {

static_assert(std::endian::native == std::endian::little,
              "WAV samples are written as they lie in memory");

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_extensible = 0xFFFE;
constexpr std::uint32_t speaker_front_center = 0x4;
// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT: the format tag 3 in the base GUID.
constexpr std::array<unsigned char, 16> subtype_float{
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// RIFF, WAVE, fmt with its 16 bytes, data: 44 bytes; the extensible format adds 24 to fmt
// and a fact chunk of 12.
std::int64_t header_bytes(SampleDepth depth) {
    return depth == SampleDepth::float32 ? 44 + 24 + 12 : 44;
}

int bytes_per_sample(SampleDepth depth) {
    return bits_of(depth) / 8;
}

void put16(std::string& bytes, std::uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

} // namespace

// The depth is the index, so the table keeps the order of SampleDepth's values.
int bits_of(SampleDepth depth) {
    constexpr std::array<int, 4> bits{8, 16, 24, 32};
    return bits[static_cast<std::size_t>(depth)];
}

// Divides what the header leaves of the 32-bit range: for pcm16, (4294967295 - 44) / 2 =
// 2147483625 samples.
std::int64_t max_wav_samples(SampleDepth depth) {
    return (0xFFFFFFFFll - header_bytes(depth)) / bytes_per_sample(depth);
}

std::string wav_header(SampleDepth depth, int rate, std::int64_t samples) {
    const int size = bytes_per_sample(depth);
    const auto data = static_cast<std::uint32_t>(samples * size);
    const bool extensible = depth == SampleDepth::float32;
    std::string bytes = "RIFF";
    // The RIFF size leaves out the chunk's own first 8 bytes but counts the padding byte; the data
    // chunk's size leaves the padding out. Three pcm8 samples give 36 + 3 + 1 = 40 here and 3
    // there.
    put32(bytes, static_cast<std::uint32_t>(header_bytes(depth) - 8) + data + (data & 1));
    bytes += "WAVEfmt ";
    put32(bytes, extensible ? 40 : 16);
    put16(bytes, extensible ? format_extensible : format_pcm);
    put16(bytes, 1); // mono
    put32(bytes, static_cast<std::uint32_t>(rate));
    put32(bytes, static_cast<std::uint32_t>(rate * size)); // bytes a second
    put16(bytes, static_cast<std::uint32_t>(size));        // bytes a frame
    put16(bytes, static_cast<std::uint32_t>(bits_of(depth)));
    if (extensible) {
        put16(bytes, 22);                                         // the extension's size
        put16(bytes, static_cast<std::uint32_t>(bits_of(depth))); // valid bits
        put32(bytes, speaker_front_center);
        bytes.append(reinterpret_cast<const char*>(subtype_float.data()), subtype_float.size());
        bytes += "fact";
        put32(bytes, 4);
        put32(bytes, static_cast<std::uint32_t>(samples));
    }
    bytes += "data";
    put32(bytes, data);
    return bytes;
}

std::int32_t whole_sample(float level, int bits) {
    const double top = static_cast<double>(std::int64_t{1} << (bits - 1));
    const double scaled = static_cast<double>(level) * top;
    // The cast cuts toward zero, so adding the half first makes it round. At 16 bits a level of
    // 1.0 gives 32768.5, which the clamp holds to 32767; -1.0 gives -32768.
    return static_cast<std::int32_t>(
        std::clamp(scaled + (scaled >= 0 ? 0.5 : -0.5), -top, top - 1));
}

void append_wav_samples(std::span<const float> levels, SampleDepth depth, std::string& bytes) {
    const std::size_t start = bytes.size();
    const auto size = static_cast<std::size_t>(bytes_per_sample(depth));
    bytes.resize(start + levels.size() * size);
    // Taken after the resize, which may move the buffer.
    char* out = bytes.data() + start;
    switch (depth) {
    // Floats are copied without the clamp, so levels beyond full scale are kept.
    case SampleDepth::float32:
        std::memcpy(out, levels.data(), levels.size() * size);
        break;
    case SampleDepth::pcm8:
        // Shifts -128..127 to 0..255, so silence is 128.
        for (const float level : levels)
            *out++ = static_cast<char>(whole_sample(level, 8) + 128);
        break;
    default:
        for (const float level : levels) {
            const std::int32_t sample = whole_sample(level, bits_of(depth));
            std::memcpy(out, &sample, size); // the low bytes, little-endian
            out += size;
        }
    }
}

std::string wav_padding(SampleDepth depth, std::int64_t samples) {
    return (samples * bytes_per_sample(depth)) % 2 ? std::string(1, '\0') : std::string();
}

} // namespace tonbrix::tonegen
