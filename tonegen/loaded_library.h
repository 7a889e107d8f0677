#pragma once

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

    // Sets the function pointer to the library's function of that name; false when there is
    // none, and error() says so.
    template <typename Function> bool bind(Function& function, const char* name) {
        static_assert(std::is_pointer_v<Function>);
        function = handle_ ? reinterpret_cast<Function>(::dlsym(handle_, name)) : nullptr;
        if (!function && error_.empty())
            error_ = ::dlerror();
        return function != nullptr;
    }

    // Why the library or a function could not be had; "" when all could.
    const std::string& error() const { return error_; }

private:
    void* handle_;
    std::string error_;
};

} // namespace tonbrix::tonegen
