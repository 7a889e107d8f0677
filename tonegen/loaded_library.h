#pragma once

#include "base/result.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace tonbrix::tonegen {

// A shared library loaded when a path of the program first needs it, so that the others do not
// pay for loading it and the libraries it brings in. It stays loaded until the program ends:
// its threads may outlive our use of it.
class LoadedLibrary {
public:
    // Bound lazily: a library tree such as the sound server's client resolves its thousands of
    // functions only as they are called, not all before the first sound.
    explicit LoadedLibrary(const char* soname) : handle_(::dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
        if (!handle_)
            error_ = ::dlerror();
    }

    // Sets the function pointer to the library's function of that name, or to null when there
    // is none; bound() then says why.
    template <typename Function> void bind(Function& function, const char* name) {
        static_assert(std::is_pointer_v<Function>);
        function = handle_ ? reinterpret_cast<Function>(::dlsym(handle_, name)) : nullptr;
        if (!function && error_.empty())
            error_ = ::dlerror();
    }

    // Done when the library and every function bound could be had, else why the first could
    // not.
    Status bound() const { return error_.empty() ? Status::done() : fail(error_); }

private:
    void* handle_;
    std::string error_;
};

} // namespace tonbrix::tonegen
