/*
 * Turns a sound into bars, a layout and then SVG text, complete in memory before any of it goes to
 * standard output or a file.
 */
#include "tonegen/tonegen.h"

#include "files/replace_file.h"
#include "picture/sound_picture.h"

#include <unistd.h>

namespace tonbrix::tonegen {

Status write_picture(const std::filesystem::path& path, const SoundLine& sound) {
    const std::string svg = picture::svg_of(picture::layout_of(picture::bars_of(sound)));
    if (path == "-") {
        interrupt_writes_on_stop(STDOUT_FILENO);
        // After a stop signal the failure passes through unworded, since run() ends by that signal
        // before it would report an error.
        if (Status written = write_all(STDOUT_FILENO, svg); !written)
            return stop_signal()
                       ? written
                       : fail("cannot write the picture: standard output: " + written.error());
        return Status::done();
    }
    if (const Status written = write_file_atomically(path, svg); !written)
        return fail("cannot write the picture: " + written.error());
    return Status::done();
}

} // namespace tonbrix::tonegen
