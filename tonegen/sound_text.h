#pragma once

#include "base/result.h"

#include <string_view>

namespace tonbrix::tonegen {

// Whether a file's text may be a sound line at all, before the sound-line reader names the
// first field it cannot read: an archive or binary data is named for what it is.
Status check_sound_text(std::string_view text);

} // namespace tonbrix::tonegen
