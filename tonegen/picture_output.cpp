#include "tonegen/tonegen.h"

#include "picture/sound_picture.h"
#include "tools/text_file.h"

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
    if (std::string reason = write_file_atomically(path, svg); !reason.empty())
        return {0, "cannot write the picture: " + reason};
    return {};
}

} // namespace tonbrix::tonegen
