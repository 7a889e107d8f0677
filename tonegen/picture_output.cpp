#include "tonegen/tonegen.h"

#include "files/replace_file.h"
#include "picture/sound_picture.h"

#include <iostream>

namespace tonbrix::tonegen {

Outcome write_picture(const std::filesystem::path& path, const SoundLine& sound) {
    const std::string svg = picture::svg_of(picture::layout_of(picture::bars_of(sound)));
    if (path == "-") {
        std::cout << svg << std::flush;
        if (!std::cout)
            return {0, "cannot write the picture: standard output"};
        return {};
    }
    if (const Status written = write_file_atomically(path, svg); !written)
        return {0, "cannot write the picture: " + written.error()};
    return {};
}

} // namespace tonbrix::tonegen
