#pragma once
// A shared library opened the first time a function of it is called, not when the program
// starts: a run that never opens a window, packs an archive or runs a host program never loads
// the window's, the archives' or the pseudo-terminal's libraries. Each such library is reached
// through functions of the library's own names, defined in this program, that find the real
// function on their first call.
#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace quorvex {

class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname) : soname_(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    // Kept open until the program ends: the library's own exit handlers may still run.

    // The function `name` of the library, opening it on first use. Throws std::runtime_error
    // naming the library when it or the function cannot be had.
    template <typename Function>
    Function symbol(const char* name) {
        std::call_once(opened_, [this] { handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
        if (!handle_)
            throw std::runtime_error(std::string("cannot load ") + soname_ + " (is it installed?)");
        void* found = dlsym(handle_, name);
        if (!found) throw std::runtime_error(std::string("no ") + name + " in " + soname_);
        return reinterpret_cast<Function>(found);
    }

  private:
    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

}  // namespace quorvex

// The first lines of a function of a loaded library: `real` is the library's own.
#define QUORVEX_REAL_FUNCTION(name) \
    static auto* const real = library().symbol<decltype(&::name)>(#name)
