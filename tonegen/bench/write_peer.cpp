// The peer of tonegen's file benchmark: writes the bytes of a file it is given to another file
// through the same atomic replacement tonegen uses, in blocks of the same size, so that the
// ratio counts what tonegen adds: starting, rendering, and the WAV header.
//   tonegen_write_peer IN OUT
#include "files/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tonegen_write_peer IN OUT\n";
        return 1;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    tonbrix::Result<tonbrix::FileReplacement> out = tonbrix::FileReplacement::begin(argv[2]);
    if (in < 0 || !out) {
        std::cerr << "tonegen_write_peer: cannot open " << argv[1] << " or " << argv[2] << '\n';
        return 1;
    }
    std::vector<char> block(2 * 65536);
    for (ssize_t n; (n = ::read(in, block.data(), block.size())) > 0;)
        if (!out->write({block.data(), static_cast<std::size_t>(n)}))
            return 1;
    return out->commit(tonbrix::Durability::unsynced) ? 0 : 1;
}
