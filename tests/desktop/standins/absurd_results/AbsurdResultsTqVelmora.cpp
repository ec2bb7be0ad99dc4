// A tqVelmora library (libtqVelmora.so) that forwards every operation to the
// real one, loaded by the absolute path KESTRUNE_FORWARDED_LIBRARY, except
// that one operation, named by the environment variable
// KESTRUNE_ABSURD_OPERATION, gives results no library should:
//   KESTRUNE_ABSURD_CALL=sizing   its sizing call (capacity 0) asks for
//                                 2^31 - 1 bytes or characters;
//   KESTRUNE_ABSURD_CALL=filling  its filling call (capacity above 0) does
//                                 the real work and then reports one byte or
//                                 character more than the capacity.
// With neither variable set it is the real library.
#include "tqVelmora.h"
#include "tqVelmoraOperations.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

[[noreturn]] void Fail(const char* what) {
    const char* detail = dlerror();
    std::fprintf(stderr, "absurd-results stand-in: %s: %s\n", what, detail != nullptr ? detail : "");
    std::abort();
}

void* RealLibrary() {
    static void* const module = [] {
        void* opened = dlopen(KESTRUNE_FORWARDED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (opened == nullptr) Fail("cannot load the forwarded library");
        return opened;
    }();
    return module;
}

template <typename Function>
Function* Real(const char* name) {
    void* symbol = dlsym(RealLibrary(), name);
    if (symbol == nullptr) Fail(name);
    Function* function = nullptr;
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

std::string_view Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool Lies(const char* operation, std::string_view call) {
    return Setting("KESTRUNE_ABSURD_OPERATION") == operation && Setting("KESTRUNE_ABSURD_CALL") == call;
}

// What the stand-in reports for a call of `operation` with `capacity`, given
// the real library's result.
template <typename Call>
std::int32_t Answer(const char* operation, std::int32_t capacity, Call real) {
    if (capacity == 0 && Lies(operation, "sizing")) return INT32_MAX;
    const std::int32_t result = real();
    if (capacity > 0 && result > 0 && Lies(operation, "filling")) return capacity + 1;
    return result;
}

// Calls the real operation; an operation whose second argument is its
// output's capacity (all but the TDEA_ ones) may lie about the result.
template <typename Function, typename First, typename Second, typename... Rest>
std::int32_t Forward(const char* operation, Function* real, First first, Second second, Rest... rest) {
    if constexpr (std::is_same_v<Second, std::int32_t>) {
        return Answer(operation, second, [&] { return real(first, second, rest...); });
    } else {
        return real(first, second, rest...);
    }
}

} // namespace

#define KESTRUNE_FORWARDED_OPERATION(result, name, parameters, arguments)                                              \
  extern "C" __attribute__((visibility("default"))) result name parameters {                                           \
    static auto* const real = Real<decltype(name)>(#name);                                                             \
    return Forward(#name, real, KESTRUNE_UNPARENTHESIZED arguments);                                                   \
  }
#define KESTRUNE_UNPARENTHESIZED(...) __VA_ARGS__
TQVELMORA_OPERATIONS(KESTRUNE_FORWARDED_OPERATION)
