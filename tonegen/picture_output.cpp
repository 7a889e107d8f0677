#include "tonegen/tonegen.h"

#include "picture/sound_picture.h"
#include "tools/text_file.h"

#include <iostream>

namespace tonbrix::tonegen {

Status write_picture(const std::filesystem::path& path, const SoundLine& sound) {
    const std::string svg = picture::svg_of(picture::layout_of(picture::bars_of(sound)));
    if (path == "-") {
        std::cout << svg << std::flush;
        if (!std::cout)
            return fail("cannot write the picture: standard output");
        return Status::done();
    }
    if (std::string reason = write_file_atomically(path, svg); !reason.empty())
        return fail("cannot write the picture: " + reason);
    return Status::done();
}

} // namespace tonbrix::tonegen
