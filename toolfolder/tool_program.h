#pragma once

#include "base/quoted.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace tonbrix {

// A tool program's only word on failure: one line on standard error naming the program, what
// failed and on what, whatever bytes the names in it hold. Returns the exit code to end with.
// Written through the C library: a tool that prints nothing else need not start the C++
// streams and their locale at every run.
inline int report_failure(std::string_view program, std::string_view message) {
    const std::string line = std::string(program) + ": " + one_line(message) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

} // namespace tonbrix
