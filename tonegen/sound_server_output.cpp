#include "tonegen/sound_server.h"

#include "tonegen/loaded_library.h"
#include "tonegen/progress.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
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
        library.bind(make, "pa_simple_new");
        library.bind(write, "pa_simple_write");
        library.bind(drain, "pa_simple_drain");
        library.bind(flush, "pa_simple_flush");
        library.bind(latency, "pa_simple_get_latency");
        library.bind(free, "pa_simple_free");
        client.bind(strerror, "pa_strerror");
        return library.bound() && client.bound();
    }

    decltype(&pa_simple_new) make = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_flush) flush = nullptr;
    decltype(&pa_simple_get_latency) latency = nullptr;
    decltype(&pa_simple_free) free = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
};

} // namespace

bool in_runtime_folder(const char* socket) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && ::access((std::string(runtime) + "/" + socket).c_str(), F_OK) == 0;
}

bool sound_server_seen() {
    // PULSE_SERVER counts once set, whatever it holds; only connecting shows whether a server
    // answers.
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
    // Heard so far: what the server has taken, less what it has still to play. Returns that
    // latency, in microseconds.
    std::int64_t taken = 0;
    const auto tell_heard = [&] {
        int ignored = 0;
        const pa_usec_t latency = pulse.latency(stream, &ignored);
        if (latency == static_cast<pa_usec_t>(-1))
            return pa_usec_t{0};
        progress_heard(taken - static_cast<std::int64_t>(latency * synth::sample_rate / 1000000));
        return latency;
    };
    // A block plays in a third of a 60 Hz frame: the position is told that often.
    std::array<std::int16_t, 256> block{};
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
        taken += static_cast<std::int64_t>(count);
        tell_heard();
    }
    // The last samples are told as they play out, on the clock from the latency the server
    // reported once all were taken (its later reports stand still once the stream has run
    // dry); then the drain waits for the very end.
    if (played) {
        constexpr std::chrono::milliseconds tell_every{4};
        const auto last_taken = std::chrono::steady_clock::now();
        const std::chrono::microseconds latency(tell_heard());
        for (auto playing = latency; playing > tell_every && !stop_signal();) {
            std::this_thread::sleep_for(tell_every);
            playing = latency - std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - last_taken);
            progress_heard(taken - playing.count() * synth::sample_rate / 1000000);
        }
    }
    if (played && stop_signal()) {
        pulse.flush(stream, &error);
        played = stopped();
    }
    if (played && pulse.drain(stream, &error) < 0 && !stop_signal())
        played = fail(std::string("the sound server stopped taking the sound: ") +
                      pulse.strerror(error));
    if (stop_signal())
        played = stopped();
    else if (played)
        progress_heard(taken);
    pulse.free(stream);
    return played;
}

} // namespace tonbrix::tonegen
