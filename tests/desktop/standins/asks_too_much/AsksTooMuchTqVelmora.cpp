// A libtqVelmora.so whose sizing calls ask for the largest output a library
// result can name, 2^31 - 1 bytes or characters, and whose other calls fail
// with TQV_E_BAD_LENGTH. Under an address-space limit below that size, the
// program cannot make the output buffer of its first sizing call: an error
// that nothing in the round trip traps.
#include "tqVelmora.h"

#include <cstdint>

namespace {

int32_t AskForTheLargest(int32_t outputCapacity) { return outputCapacity == 0 ? INT32_MAX : TQV_E_BAD_LENGTH; }

} // namespace

extern "C" {

int32_t CNV_HexStrFromBytes(char*, int32_t outputCapacity, const uint8_t*, int32_t) {
    return AskForTheLargest(outputCapacity);
}

int32_t CNV_BytesFromHexStr(uint8_t*, int32_t outputCapacity, const char*) { return AskForTheLargest(outputCapacity); }

int32_t PAD_BytesBlock(uint8_t*, int32_t outputCapacity, const uint8_t*, int32_t, int32_t, int32_t) {
    return AskForTheLargest(outputCapacity);
}

int32_t PAD_UnpadBytes(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) { return TQV_E_BAD_LENGTH; }

int32_t PAD_HexBlock(char*, int32_t outputCapacity, const char*, int32_t, int32_t) {
    return AskForTheLargest(outputCapacity);
}

int32_t PAD_UnpadHex(char*, int32_t, const char*, int32_t, int32_t) { return TQV_E_BAD_LENGTH; }

int32_t TDEA_BytesMode(uint8_t*, const uint8_t*, int32_t, const uint8_t*, int32_t, const char*, const uint8_t*) {
    return TQV_E_BAD_LENGTH;
}

int32_t TDEA_HexMode(char*, const char*, const char*, int32_t, const char*, const char*) { return TQV_E_BAD_LENGTH; }

} // extern "C"
