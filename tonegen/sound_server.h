#pragma once

#include "tonegen/tonegen.h"

#include <optional>
#include <string>

namespace tonbrix::tonegen {

// What the output that plays tells play(), which watches it from another thread: what it waits
// on now (for a message), and each time the output takes samples. An output that takes none
// for 2 s is given up.
void waiting_on(std::string output);
void sound_taken();

// Whether the user's runtime folder holds a sound server's socket ("pulse/native").
bool in_runtime_folder(const char* socket);

// A PulseAudio server, or PipeWire's in its place, where a client finds it.
bool sound_server_seen();

// Plays the sound on the PulseAudio server that runs (PipeWire's too), the application named
// TONBRIX and the stream after the title. Empty when no server is seen or it does not answer:
// then SDL2 is asked.
std::optional<Status> play_on_sound_server(synth::Renderer& renderer, const std::string& title);

} // namespace tonbrix::tonegen
