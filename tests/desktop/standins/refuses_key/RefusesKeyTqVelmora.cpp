// A libtqVelmora.so that refuses every key: the Triple-DES operations (the
// family TDEA_) return TQV_E_BAD_KEY and touch nothing; every other operation
// of the library's list forwards to the real library, which is opened by the
// absolute path KESTRUNE_FORWARDED_LIBRARY (a copy under another file name,
// so it can never be mistaken for this one).
#include "tqVelmora.h"
#include "tqVelmoraOperations.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "refusing-key stand-in: %s: %s\n", what, detail != nullptr ? detail : "");
    std::abort();
}

void* RealLibrary() {
    static void* const handle = [] {
        void* opened = dlopen(KESTRUNE_FORWARDED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (opened == nullptr) {
            Fail("cannot open " KESTRUNE_FORWARDED_LIBRARY, dlerror());
        }
        return opened;
    }();
    return handle;
}

// The real library's operation of the same name and type.
template <typename Function>
Function* Real(const char* name) {
    void* symbol = dlsym(RealLibrary(), name);
    if (symbol == nullptr) {
        Fail(name, dlerror());
    }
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
