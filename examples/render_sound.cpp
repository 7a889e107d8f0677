// Renders a TONBRIX sound file to a WAV file with the TONBRIX synthesis library, and prints
// how long the sound is and its loudest sample.
//
//   render_sound SOUND.tnf OUT.wav

#include <tonbrix_synth.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& what) {
    std::cerr << "render_sound: " << what << '\n';
    return 1;
}

void put_u16(std::ostream& out, std::uint32_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void put_u32(std::ostream& out, std::uint32_t value) {
    put_u16(out, value & 0xffff);
    put_u16(out, value >> 16);
}

// The 44-byte header of a 16-bit mono PCM WAV file.
void put_wav_header(std::ostream& out, std::uint32_t data_bytes) {
    out.write("RIFF", 4);
    put_u32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, tonbrix_synth::sample_rate);
    put_u32(out, tonbrix_synth::sample_rate * 2); // bytes a second
    put_u16(out, 2);                              // bytes a frame
    put_u16(out, 16);                             // bits a sample
    out.write("data", 4);
    put_u32(out, data_bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail("usage: render_sound SOUND.tnf OUT.wav");
    const std::filesystem::path sound_file = argv[1];
    const std::filesystem::path wav_file = argv[2];

    std::ifstream in(sound_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        return fail("cannot read " + sound_file.string());
    std::string error;
    const std::optional<tonbrix_synth::Sound> sound =
        tonbrix_synth::read_sound_line(text.str(), &error);
    if (!sound)
        return fail("not a sound: " + sound_file.string() + ": " + error);

    tonbrix_synth::Stream stream(*sound);
    const std::int64_t samples = stream.total_samples();
    if (samples > (0xffffffffLL - 36) / 2)
        return fail("the sound is too long for a WAV file");

    // Written beside the target and renamed over it, so no half-written file is left.
    std::filesystem::path part = wav_file;
    part += ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    put_wav_header(out, static_cast<std::uint32_t>(samples * 2));
    std::vector<std::int16_t> block(4096);
    int loudest = 0;
    while (const std::size_t n = stream.read(block.data(), block.size())) {
        for (std::size_t i = 0; i < n; ++i) {
            loudest = std::max(loudest, std::abs(int{block[i]}));
            put_u16(out, static_cast<std::uint16_t>(block[i]));
        }
    }
    out.close();
    std::error_code failure;
    if (!out.fail())
        std::filesystem::rename(part, wav_file, failure);
    if (out.fail() || failure) {
        std::filesystem::remove(part, failure);
        return fail("cannot write " + wav_file.string());
    }

    std::cout << sound_file.string() << ": " << samples << " samples, "
              << static_cast<double>(samples) / tonbrix_synth::sample_rate << " s, loudest sample "
              << loudest << " of " << tonbrix_synth::peak << '\n';
    return 0;
}
