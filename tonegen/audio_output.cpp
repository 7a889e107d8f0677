#include "tonegen/tonegen.h"

#include "tonegen/loaded_library.h"
#include "tonegen/progress.h"
#include "tonegen/sound_server.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "toolfolder/tool_program.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

// Audio libraries write to standard error from any thread; while the audio system lives,
// standard error goes to /dev/null. Our own one line is printed after it is back.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStandardError() { restore(); }
    void restore() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// SDL2 and the libraries it brings in are loaded only to play: writing a file does not pay
// for them.
class Sdl {
public:
    Status load() {
        LoadedLibrary library("libSDL2-2.0.so.0");
        library.bind(LogSetOutputFunction, "SDL_LogSetOutputFunction");
        library.bind(SetHint, "SDL_SetHint");
        library.bind(SetMainReady, "SDL_SetMainReady");
        library.bind(Init, "SDL_Init");
        library.bind(Quit, "SDL_Quit");
        library.bind(GetError, "SDL_GetError");
        library.bind(OpenAudioDevice, "SDL_OpenAudioDevice");
        library.bind(PauseAudioDevice, "SDL_PauseAudioDevice");
        library.bind(CloseAudioDevice, "SDL_CloseAudioDevice");
        library.bind(QueueAudio, "SDL_QueueAudio");
        library.bind(GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
        library.bind(Delay, "SDL_Delay");
        library.bind(GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver");
        if (Status bound = library.bound(); !bound)
            return fail("no audio device: cannot load SDL2: " + bound.error());
        return Status::done();
    }

    std::string error() const {
        const std::string error = GetError();
        return error.empty() ? "unknown reason" : error;
    }

    decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_SetMainReady) SetMainReady = nullptr;
    decltype(&SDL_Init) Init = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
    decltype(&SDL_Delay) Delay = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
};

// The sound server that is running, asked for first: SDL would otherwise load and try each
// driver it knows in turn. Empty when none is seen, and SDL looks for itself.
const char* running_sound_server() {
    if (in_runtime_folder("pipewire-0"))
        return "pipewire,pulseaudio,alsa";
    if (sound_server_seen())
        return "pulseaudio,alsa";
    return nullptr;
}

// ALSA is the driver SDL falls back on without a sound server; with no card either, that is
// what a user needs to hear first.
bool no_sound_output(const char* driver) {
    if (!driver || std::string_view(driver) != "alsa")
        return false;
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", none))
        if (entry.path().filename().string().starts_with("pcm"))
            return false;
    return true;
}

extern "C" void discard_log(void*, int, SDL_LogPriority, const char*) {
}

class AudioSystem {
public:
    AudioSystem(const Sdl& sdl, const std::string& stream_name) : sdl_(sdl) {
        sdl_.LogSetOutputFunction(discard_log, nullptr);
        // Signals are ours: SDL must not turn them into quit events.
        sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // What a sound mixer lists: the program, and the sound it plays.
        sdl_.SetHint(SDL_HINT_APP_NAME, "TONBRIX");
        sdl_.SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, stream_name.c_str());
        // Below SDL_AUDIODRIVER in the environment, which a user or a test may set.
        const char* server = running_sound_server();
        if (server)
            sdl_.SetHint(SDL_HINT_AUDIODRIVER, server);
        const char* asked = std::getenv("SDL_AUDIODRIVER");
        const char* tried = asked ? asked : server;
        waiting_on(std::string("SDL's audio drivers (") + (tried ? tried : "any") + ")");
        sdl_.SetMainReady();
        if (sdl_.Init(SDL_INIT_AUDIO) != 0)
            error_ = "no audio device: " + sdl_.error();
        else if (const char* driver = sdl_.GetCurrentAudioDriver())
            waiting_on(std::string("SDL's ") + driver + " audio driver");
    }
    ~AudioSystem() {
        if (device_)
            sdl_.CloseAudioDevice(device_);
        sdl_.Quit();
    }
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    const std::string& error() const { return error_; }

    // Opens the default device for our format; SDL converts if the device wants another. The
    // samples are queued, and SDL tells how many still wait: the sound heard is the rest.
    bool open() {
        SDL_AudioSpec wanted{};
        wanted.freq = synth::sample_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        // The device's own buffer size, so that the queue is taken a device buffer at a time.
        device_ =
            sdl_.OpenAudioDevice(nullptr, 0, &wanted, &obtained_, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (!device_)
            error_ = (no_sound_output(sdl_.GetCurrentAudioDriver())
                          ? "no sound output found (no sound server running, no sound card): "
                          : "cannot open the audio device: ") +
                     sdl_.error();
        return device_ != 0;
    }

    void start() { sdl_.PauseAudioDevice(device_, 0); }

    Status queue(std::span<const std::int16_t> samples) {
        if (!samples.empty() && sdl_.QueueAudio(device_, samples.data(),
                                                static_cast<Uint32>(samples.size_bytes())) != 0)
            return fail("the audio device stopped taking the sound: " + sdl_.error());
        return Status::done();
    }

    std::int64_t samples_queued() const {
        return sdl_.GetQueuedAudioSize(device_) / sizeof(std::int16_t);
    }

    void stop() {
        sdl_.CloseAudioDevice(device_);
        device_ = 0;
    }

    std::int64_t buffer_samples() const { return obtained_.samples; }

    // How long one device buffer plays, in milliseconds.
    Uint32 buffer_milliseconds() const {
        return static_cast<Uint32>(obtained_.samples * 1000 / synth::sample_rate + 1);
    }

private:
    const Sdl& sdl_;
    std::string error_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec obtained_{};
};

Status play_quietly(synth::Renderer& renderer, const std::string& title) {
    Sdl sdl;
    if (Status loaded = sdl.load(); !loaded)
        return loaded;
    AudioSystem audio(sdl, title);
    if (!audio.error().empty() || !audio.open())
        return fail(audio.error());
    audio.start();
    // A fifth of a second waits in the queue, topped up every few milliseconds: a driver may take
    // more than a buffer at its start (SDL's PulseAudio driver takes the server's whole
    // latency), and a queue run dry is a gap in the sound. What is queued is never counted as
    // heard, and a stop drops it at once.
    const std::int64_t queue_ahead =
        std::max<std::int64_t>(2 * audio.buffer_samples(), synth::sample_rate / 5);
    std::array<std::int16_t, 1024> block{};
    std::int64_t queued = 0;
    std::int64_t heard = 0;
    for (bool rendered = false;;) {
        if (stop_signal()) {
            audio.stop();
            return stopped();
        }
        const std::int64_t waiting = audio.samples_queued();
        // The device took samples from the queue since the last look.
        if (queued - waiting > heard) {
            heard = queued - waiting;
            sound_taken();
        }
        progress_heard(heard);
        if (!rendered && waiting < queue_ahead) {
            const std::size_t count = renderer.render(block);
            rendered = count == 0;
            if (Status taken = audio.queue(std::span(block).first(count)); !taken)
                return taken;
            queued += static_cast<std::int64_t>(count);
            continue;
        }
        if (rendered && waiting == 0)
            break;
        sdl.Delay(4);
    }
    // And the time the device's own buffer takes to play out.
    sdl.Delay(audio.buffer_milliseconds());
    progress_heard(queued);
    return Status::done();
}

// What the playing thread tells the watching one.
struct Watch {
    std::atomic<std::uint64_t> taken{0}; // how often the output has taken samples
    std::mutex mutex;
    std::condition_variable ended_or_told;
    std::string output = "the audio output"; // what the playing thread waits on
    std::optional<Status> played;
};
Watch watch;

} // namespace

void waiting_on(std::string output) {
    const std::lock_guard lock(watch.mutex);
    watch.output = std::move(output);
}

void sound_taken() {
    watch.taken.fetch_add(1);
}

// The output plays on a thread of its own: audio libraries wait inside themselves for a sound
// server that may never answer (SDL's PipeWire driver with no sink waits for ever), and no
// signal reaches such a wait. This thread watches it.
Status play(const SoundLine& sound, const std::string& title) {
    synth::Renderer renderer(sound);
    QuietStandardError quiet;
    std::thread playing([&] {
        // A driver named in the environment is SDL's to find.
        std::optional<Status> played;
        if (!std::getenv("SDL_AUDIODRIVER"))
            played = play_on_sound_server(renderer, title);
        if (!played)
            played = play_quietly(renderer, title);
        const std::lock_guard lock(watch.mutex);
        watch.played = std::move(played);
        watch.ended_or_told.notify_all();
    });
    // Counted in ticks, not by the clock: the time we are suspended does not count.
    constexpr auto tick = std::chrono::milliseconds(20);
    constexpr int ticks_without_sound = 100; // 2 s
    constexpr int ticks_to_stop = 10;        // what the output may take to stop by itself
    std::uint64_t taken = 0;
    int quiet_ticks = 0;
    int stopping_ticks = 0;
    std::unique_lock lock(watch.mutex);
    while (!watch.played) {
        watch.ended_or_told.wait_for(lock, tick);
        if (watch.played)
            break;
        // A thread waiting in a library cannot be ended: the program is, with it.
        if (stop_signal()) {
            if (++stopping_ticks > ticks_to_stop)
                end_by_stop_signal();
        } else if (const std::uint64_t now = watch.taken.load(); now != taken) {
            taken = now;
            quiet_ticks = 0;
        } else if (++quiet_ticks >= ticks_without_sound) {
            const std::string failure =
                "the sound output takes no sound: " + watch.output + " took none in 2 s";
            quiet.restore();
            std::_Exit(report_failure(program_name, failure));
        }
    }
    lock.unlock();
    playing.join();
    return *watch.played;
}

} // namespace tonbrix::tonegen
