#include "tonegen/sound_server.h"

#include "tonegen/loaded_library.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

// The client library alone, loaded only to play; SDL2 would load some fifty libraries to get
// to the same server.
class PulseSimple {
public:
    bool load() {
        LoadedLibrary library("libpulse-simple.so.0");
        LoadedLibrary client("libpulse.so.0");
        return library.bind(make, "pa_simple_new") && library.bind(write, "pa_simple_write") &&
               library.bind(drain, "pa_simple_drain") && library.bind(flush, "pa_simple_flush") &&
               library.bind(free, "pa_simple_free") && client.bind(strerror, "pa_strerror");
    }

    decltype(&pa_simple_new) make = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_flush) flush = nullptr;
    decltype(&pa_simple_free) free = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
};

} // namespace

bool in_runtime_folder(const char* socket) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && ::access((std::string(runtime) + "/" + socket).c_str(), F_OK) == 0;
}

bool sound_server_seen() {
    return std::getenv("PULSE_SERVER") || in_runtime_folder("pulse/native");
}

std::optional<Status> play_on_sound_server(synth::Renderer& renderer, const std::string& title) {
    if (!sound_server_seen())
        return std::nullopt;
    PulseSimple pulse;
    if (!pulse.load())
        return std::nullopt;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(synth::sample_rate), 1};
    // A short buffer: a stop is heard at once, and the drain at the end is short.
    constexpr std::uint32_t buffer_bytes = synth::sample_rate / 20 * 2;
    const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), buffer_bytes,
                                static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                                static_cast<std::uint32_t>(-1)};
    int error = 0;
    waiting_on("the sound server");
    pa_simple* stream = pulse.make(nullptr, "TONBRIX", PA_STREAM_PLAYBACK, nullptr, title.c_str(),
                                   &spec, nullptr, &buffer, &error);
    // A server that does not answer leaves the choice to SDL.
    if (!stream)
        return std::nullopt;
    Status played = Status::done();
    std::array<std::int16_t, 1024> block{};
    while (const std::size_t count = renderer.render(block)) {
        if (stop_signal()) {
            pulse.flush(stream, &error);
            played = stopped();
            break;
        }
        if (pulse.write(stream, block.data(), count * sizeof block[0], &error) < 0) {
            played = fail(std::string("the sound server stopped taking the sound: ") +
                          pulse.strerror(error));
            break;
        }
        sound_taken();
    }
    if (played && pulse.drain(stream, &error) < 0 && !stop_signal())
        played = fail(std::string("the sound server stopped taking the sound: ") +
                      pulse.strerror(error));
    if (stop_signal())
        played = stopped();
    pulse.free(stream);
    return played;
}

} // namespace tonbrix::tonegen
