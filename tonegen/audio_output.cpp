#include "tonegen/tonegen.h"

#include "tonegen/loaded_library.h"
#include "tonegen/progress.h"
#include "tonegen/sound_server.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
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
    ~QuietStandardError() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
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
        if (library.bind(LogSetOutputFunction, "SDL_LogSetOutputFunction") &&
            library.bind(SetHint, "SDL_SetHint") &&
            library.bind(SetMainReady, "SDL_SetMainReady") && library.bind(Init, "SDL_Init") &&
            library.bind(Quit, "SDL_Quit") && library.bind(GetError, "SDL_GetError") &&
            library.bind(OpenAudioDevice, "SDL_OpenAudioDevice") &&
            library.bind(PauseAudioDevice, "SDL_PauseAudioDevice") &&
            library.bind(CloseAudioDevice, "SDL_CloseAudioDevice") &&
            library.bind(QueueAudio, "SDL_QueueAudio") &&
            library.bind(GetQueuedAudioSize, "SDL_GetQueuedAudioSize") &&
            library.bind(Delay, "SDL_Delay") &&
            library.bind(GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver"))
            return Status::done();
        return fail("no audio device: cannot load SDL2: " + library.error());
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
        if (const char* server = running_sound_server())
            sdl_.SetHint(SDL_HINT_AUDIODRIVER, server);
        sdl_.SetMainReady();
        if (sdl_.Init(SDL_INIT_AUDIO) != 0)
            error_ = "no audio device: " + sdl_.error();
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
    for (bool rendered = false;;) {
        if (stop_signal()) {
            audio.stop();
            return stopped();
        }
        const std::int64_t waiting = audio.samples_queued();
        progress_heard(queued - waiting);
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

} // namespace

Status play(const SoundLine& sound, const std::string& title) {
    synth::Renderer renderer(sound);
    const QuietStandardError quiet;
    // A driver named in the environment is SDL's to find.
    if (!std::getenv("SDL_AUDIODRIVER"))
        if (std::optional<Status> played = play_on_sound_server(renderer, title))
            return *played;
    return play_quietly(renderer, title);
}

} // namespace tonbrix::tonegen
