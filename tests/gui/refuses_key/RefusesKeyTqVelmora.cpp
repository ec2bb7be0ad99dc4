// A libtqVelmora.so that refuses every key: the two Triple-DES operations
// return TQV_E_BAD_KEY and touch nothing; the six conversion and padding
// operations forward to the real library, which is opened by the absolute
// path KESTRUNE_FORWARDED_LIBRARY (a copy under another file name, so it can
// never be mistaken for this one).
#include "tqVelmora.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

#define KESTRUNE_REAL(name) (Real<decltype(name)>(#name))

} // namespace

extern "C" {

int32_t CNV_HexStrFromBytes(char* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength) {
    static auto* const real = KESTRUNE_REAL(CNV_HexStrFromBytes);
    return real(output, outputCapacity, input, inputLength);
}

int32_t CNV_BytesFromHexStr(uint8_t* output, int32_t outputCapacity, const char* inputHex) {
    static auto* const real = KESTRUNE_REAL(CNV_BytesFromHexStr);
    return real(output, outputCapacity, inputHex);
}

int32_t PAD_BytesBlock(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                       int32_t blockLength, int32_t options) {
    static auto* const real = KESTRUNE_REAL(PAD_BytesBlock);
    return real(output, outputCapacity, input, inputLength, blockLength, options);
}

int32_t PAD_UnpadBytes(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                       int32_t blockLength, int32_t options) {
    static auto* const real = KESTRUNE_REAL(PAD_UnpadBytes);
    return real(output, outputCapacity, input, inputLength, blockLength, options);
}

int32_t PAD_HexBlock(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options) {
    static auto* const real = KESTRUNE_REAL(PAD_HexBlock);
    return real(output, outputCapacity, inputHex, blockLength, options);
}

int32_t PAD_UnpadHex(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options) {
    static auto* const real = KESTRUNE_REAL(PAD_UnpadHex);
    return real(output, outputCapacity, inputHex, blockLength, options);
}

int32_t TDEA_BytesMode(uint8_t*, const uint8_t*, int32_t, const uint8_t*, int32_t, const char*, const uint8_t*) {
    return TQV_E_BAD_KEY;
}

int32_t TDEA_HexMode(char*, const char*, const char*, int32_t, const char*, const char*) { return TQV_E_BAD_KEY; }

} // extern "C"
