#pragma once

#include "tonegen/tonegen.h"

#include <optional>

namespace tonbrix::tonegen {

// Whether the user's runtime folder holds a sound server's socket ("pulse/native").
bool in_runtime_folder(const char* socket);

// A PulseAudio server, or PipeWire's in its place, where a client finds it.
bool sound_server_seen();

// Plays the sound on the PulseAudio server that runs (PipeWire's too), the application named
// TONBRIX and the stream after the title. Empty when no server is seen or it does not answer:
// then SDL2 is asked.
std::optional<Status> play_on_sound_server(synth::Renderer& renderer, const std::string& title);

} // namespace tonbrix::tonegen
