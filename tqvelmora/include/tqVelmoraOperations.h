/*
 * The operations of tqVelmora, one line each: result type, name, parameters,
 * and the parameter names again as the arguments of a call. tqVelmora.h
 * declares and documents every one of them; this list is what the rest is
 * made from: the library's export list, the program's interface to the
 * library and its binding, and the test stand-ins. Adding an operation to
 * the library means one line here next to its declaration in tqVelmora.h.
 *
 * Use it with a macro of four arguments:
 *
 *   #define DECLARE(result, name, parameters, arguments) result name parameters;
 *   TQVELMORA_OPERATIONS(DECLARE)
 *
 * The build reads the names back from the lines that start with "X(" (see
 * TqVelmoraOperations.cmake), so keep one operation to a line.
 */
#ifndef TQVELMORA_OPERATIONS_H
#define TQVELMORA_OPERATIONS_H

#include <stdint.h>

/* clang-format off */
#define TQVELMORA_OPERATIONS(X) \
X(int32_t, CNV_HexStrFromBytes, (char* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength), (output, outputCapacity, input, inputLength)) \
X(int32_t, CNV_BytesFromHexStr, (uint8_t* output, int32_t outputCapacity, const char* inputHex), (output, outputCapacity, inputHex)) \
X(int32_t, PAD_BytesBlock, (uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength, int32_t blockLength, int32_t options), (output, outputCapacity, input, inputLength, blockLength, options)) \
X(int32_t, PAD_UnpadBytes, (uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength, int32_t blockLength, int32_t options), (output, outputCapacity, input, inputLength, blockLength, options)) \
X(int32_t, PAD_HexBlock, (char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options), (output, outputCapacity, inputHex, blockLength, options)) \
X(int32_t, PAD_UnpadHex, (char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options), (output, outputCapacity, inputHex, blockLength, options)) \
X(int32_t, TDEA_BytesMode, (uint8_t* output, const uint8_t* input, int32_t length, const uint8_t* key, int32_t direction, const char* mode, const uint8_t* iv), (output, input, length, key, direction, mode, iv)) \
X(int32_t, TDEA_HexMode, (char* output, const char* inputHex, const char* keyHex, int32_t direction, const char* mode, const char* ivHex), (output, inputHex, keyHex, direction, mode, ivHex))
/* clang-format on */

#endif /* TQVELMORA_OPERATIONS_H */
