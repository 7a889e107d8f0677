#pragma once

#include <iostream>
#include <string_view>

namespace tonbrix {

// A tool program's only word on failure: one line on standard error naming the program, what
// failed and on what. Returns the exit code to end with.
inline int report_failure(std::string_view program, std::string_view message) {
    std::cerr << program << ": " << message << '\n';
    return 1;
}

} // namespace tonbrix
