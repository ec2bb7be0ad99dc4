/*
 * A stand-in for libtqVelmora.so that the binding's tests load instead of the
 * real library. Each operation writes a record of the call into its output
 * buffer, "<variant> <operation> <arguments...>" with pointers as %p and
 * texts as pointers too (their contents are the caller's), and returns a
 * value of its own, so a test sees exactly what arrived and what came back.
 * Built twice: complete, and without TDEA_HexMode (STUB_WITHOUT_TDEA_HEXMODE).
 * Callers give output buffers of at least STUB_RECORD_CAPACITY bytes.
 */
#include "StubTqVelmora.h"

#include <stdio.h>

#include "tqVelmora.h"

#define RECORD(output, ...) snprintf((char*)(output), STUB_RECORD_CAPACITY, STUB_VARIANT " " __VA_ARGS__)

int32_t CNV_HexStrFromBytes(char* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength) {
    if (output == NULL) return STUB_RESULT_NULL_OUTPUT; /* the sizing call's absent output */
    RECORD(output, "CNV_HexStrFromBytes %p %d %p %d", (void*)output, outputCapacity, (const void*)input, inputLength);
    return STUB_RESULT_CNV_HEXSTRFROMBYTES;
}

int32_t CNV_BytesFromHexStr(uint8_t* output, int32_t outputCapacity, const char* inputHex) {
    RECORD(output, "CNV_BytesFromHexStr %p %d %p", (void*)output, outputCapacity, (const void*)inputHex);
    return STUB_RESULT_CNV_BYTESFROMHEXSTR;
}

int32_t PAD_BytesBlock(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                       int32_t blockLength, int32_t options) {
    RECORD(output, "PAD_BytesBlock %p %d %p %d %d %d", (void*)output, outputCapacity, (const void*)input, inputLength,
           blockLength, options);
    return STUB_RESULT_PAD_BYTESBLOCK;
}

int32_t PAD_UnpadBytes(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                       int32_t blockLength, int32_t options) {
    RECORD(output, "PAD_UnpadBytes %p %d %p %d %d %d", (void*)output, outputCapacity, (const void*)input, inputLength,
           blockLength, options);
    return STUB_RESULT_PAD_UNPADBYTES;
}

int32_t PAD_HexBlock(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options) {
    RECORD(output, "PAD_HexBlock %p %d %p %d %d", (void*)output, outputCapacity, (const void*)inputHex, blockLength,
           options);
    return STUB_RESULT_PAD_HEXBLOCK;
}

int32_t PAD_UnpadHex(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options) {
    RECORD(output, "PAD_UnpadHex %p %d %p %d %d", (void*)output, outputCapacity, (const void*)inputHex, blockLength,
           options);
    return STUB_RESULT_PAD_UNPADHEX;
}

int32_t TDEA_BytesMode(uint8_t* output, const uint8_t* input, int32_t length, const uint8_t* key, int32_t direction,
                       const char* mode, const uint8_t* iv) {
    RECORD(output, "TDEA_BytesMode %p %p %d %p %d %p %p", (void*)output, (const void*)input, length, (const void*)key,
           direction, (const void*)mode, (const void*)iv);
    return STUB_RESULT_TDEA_BYTESMODE;
}

#ifndef STUB_WITHOUT_TDEA_HEXMODE
int32_t TDEA_HexMode(char* output, const char* inputHex, const char* keyHex, int32_t direction, const char* mode,
                     const char* ivHex) {
    RECORD(output, "TDEA_HexMode %p %p %p %d %p %p", (void*)output, (const void*)inputHex, (const void*)keyHex,
           direction, (const void*)mode, (const void*)ivHex);
    return STUB_RESULT_TDEA_HEXMODE;
}
#endif
