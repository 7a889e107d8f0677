#pragma once

#include "base/quoted.h"

#include <iostream>
#include <string_view>

namespace tonbrix {

// A tool program's only word on failure: one line on standard error naming the program, what
// failed and on what, whatever bytes the names in it hold. Returns the exit code to end with.
inline int report_failure(std::string_view program, std::string_view message) {
    std::cerr << program << ": " << one_line(message) << '\n';
    return 1;
}

} // namespace tonbrix
