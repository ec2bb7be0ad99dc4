// A tqVelmora library (libtqVelmora.so, tqVelmora.dll) that refuses every
// key: the Triple-DES operations (the family TDEA_) return TQV_E_BAD_KEY and
// touch nothing; every other operation of the library's list forwards to the
// real library, which is loaded by the absolute path
// KESTRUNE_FORWARDED_LIBRARY (a copy under another file name, so it can never
// be mistaken for this one). The desktop tests on Linux and the Windows tests
// under Wine both build it.
#include "tqVelmora.h"
#include "tqVelmoraOperations.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what) {
#if defined(_WIN32)
    std::fprintf(stderr, "refusing-key stand-in: %s: error %lu\n", what, GetLastError());
#else
    const char* detail = dlerror();
    std::fprintf(stderr, "refusing-key stand-in: %s: %s\n", what, detail != nullptr ? detail : "");
#endif
    std::abort();
}

#if defined(_WIN32)
using Module = HMODULE;
Module Open() { return LoadLibraryExW(KESTRUNE_FORWARDED_LIBRARY, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS); }
void* Find(Module module, const char* name) {
    FARPROC symbol = GetProcAddress(module, name);
    void* address = nullptr;
    static_assert(sizeof address == sizeof symbol);
    std::memcpy(&address, &symbol, sizeof address);
    return address;
}
#else
using Module = void*;
Module Open() { return dlopen(KESTRUNE_FORWARDED_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
void* Find(Module module, const char* name) { return dlsym(module, name); }
#endif

Module RealLibrary() {
    static const Module module = [] {
        Module opened = Open();
        if (opened == nullptr) Fail("cannot load the forwarded library");
        return opened;
    }();
    return module;
}

// The real library's operation of the same name and type.
template <typename Function>
Function* Real(const char* name) {
    void* symbol = Find(RealLibrary(), name);
    if (symbol == nullptr) Fail(name);
    Function* function = nullptr;
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

constexpr bool RefusesTheKey(std::string_view operation) { return operation.starts_with("TDEA_"); }

} // namespace

// Each operation forwards to the real one of its name, bound at its first call.
#define KESTRUNE_FORWARDED_OPERATION(result, name, parameters, arguments)                                              \
  extern "C" result name parameters {                                                                                  \
    if constexpr (RefusesTheKey(#name)) {                                                                              \
      return TQV_E_BAD_KEY;                                                                                            \
    } else {                                                                                                           \
      static auto* const real = Real<decltype(name)>(#name);                                                           \
      return real arguments;                                                                                           \
    }                                                                                                                  \
  }
TQVELMORA_OPERATIONS(KESTRUNE_FORWARDED_OPERATION)
