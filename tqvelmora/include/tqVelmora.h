/*
 * tqVelmora: Triple-DES (TDEA), PKCS #7 padding and hex conversion behind a
 * plain C interface. This header is the whole contract of the shared library
 * (libtqVelmora.so.1, tqVelmora.dll); the library exports these eight
 * operations and nothing else. The manual pages (tqVelmora(3), and one page
 * per operation such as TDEA_BytesMode(3)) are made from its comments.
 *
 * Conventions shared by every operation
 * -------------------------------------
 * - Lengths, capacities, flags and results are signed 32-bit integers. A
 *   negative result is one of the TQV_E_* codes below and nothing has been
 *   promised about the output; a length or capacity below 0 is refused.
 * - A text is a zero-terminated single-byte string. Output texts are written
 *   without a terminating zero: the caller's buffer already has one, and an
 *   operation writes only inside the capacity it is given.
 * - Hex output is upper case, two digits per byte. Hex input accepts either
 *   case; an odd number of digits or any other character is TQV_E_BAD_HEX.
 * - A sizing call passes capacity 0; the output pointer is then not used (it
 *   may be null, an empty text or a one-byte scratch value) and the result is
 *   the size that the filling call needs. A filling call passes a capacity at
 *   least that size; one byte or character less is TQV_E_BUFFER_TOO_SHORT.
 * - Pointers other than the output of a sizing call must not be null
 *   (TQV_E_NULL_POINTER), even when a length is 0.
 * - Where the description of an operation says so, output and input may be
 *   the same buffer (in place). Otherwise, and apart from that exact case,
 *   they must not overlap.
 * - Keys, IVs and working copies of secret data are wiped before return,
 *   and so is the stack that the work used.
 *
 * Triple-DES is FIPS 46-3 / SP 800-67 TDEA with three keys K1 K2 K3 (24 key
 * bytes, the parity bits ignored): encryption is E(K3, D(K2, E(K1, x))).
 *
 * Side channels: every operation runs in constant time with respect to its
 * secrets: no branch and no memory address depends on them. Its result is
 * public, and with it which argument was refused, but not where in a text
 * or a padding the fault lies. Per operation:
 * - TDEA_BytesMode: the key, the IV and the data are secret; the length,
 *   the mode and the direction are public.
 * - TDEA_HexMode: the texts of the key, the IV and the data are secret;
 *   their lengths, the mode and the direction are public.
 * - CNV_HexStrFromBytes, CNV_BytesFromHexStr: the bytes and the digits are
 *   secret; the lengths are public.
 * - PAD_BytesBlock, PAD_HexBlock: the data is secret; its length and the
 *   block length are public.
 * - PAD_UnpadBytes, PAD_UnpadHex: the data, its padding included, is
 *   secret; the lengths and whether the padding is valid are public (one
 *   code for every bad padding; on success, the result tells how many bytes
 *   of padding there were).
 *
 * When several arguments are bad, which of their codes is returned is not
 * specified; each code names a real fault.
 *
 * Threads: calls from several threads at once are safe, on the same or on
 * different data, as long as no thread writes a buffer that another call
 * reads or writes at that time. The library takes no lock and keeps no
 * state between calls but one: the instruction-set path, chosen from the
 * CPU at the first call and kept in an atomic variable; threads that race to
 * choose it find the same path and store the same value. Its tables are
 * constants and each call's working data is on the caller's stack.
 */
#ifndef TQVELMORA_H
#define TQVELMORA_H

#include <stdint.h>

/* On Windows, code that links the library's objects statically instead of
 * importing them from tqVelmora.dll defines TQVELMORA_STATIC. */
#if defined(_WIN32)
#  if defined(TQVELMORA_BUILDING)
#    define TQV_API __declspec(dllexport)
#  elif defined(TQVELMORA_STATIC)
#    define TQV_API
#  else
#    define TQV_API __declspec(dllimport)
#  endif
#else
#  define TQV_API __attribute__((visibility("default")))
#endif

/* Results. 0 is success for the Triple-DES operations; the others return a
 * count of 0 or more on success. Every failure is one of these codes. */
#define TQV_OK                 0
#define TQV_E_NULL_POINTER     -1  /* a required pointer is null */
#define TQV_E_BAD_LENGTH       -2  /* a length or capacity is negative or too large */
#define TQV_E_BUFFER_TOO_SHORT -3  /* the output capacity (or output text) is too small */
#define TQV_E_BAD_HEX          -4  /* odd number of digits or a non-hex character */
#define TQV_E_PARTIAL_BLOCK    -5  /* data length is not a whole number of blocks */
#define TQV_E_BAD_BLOCK_LENGTH -6  /* block length outside 1..255 */
#define TQV_E_BAD_OPTION       -7  /* option flags other than 0 */
#define TQV_E_BAD_PADDING      -8  /* the padding is not valid PKCS #7 (one code for every kind) */
#define TQV_E_BAD_KEY          -9  /* key hex is not 48 hex digits */
#define TQV_E_BAD_IV           -10 /* IV hex is not 16 hex digits */
#define TQV_E_BAD_MODE         -11 /* mode is neither "CBC" nor "ECB" (any letter case) */

/* Directions for the Triple-DES operations: 0 decrypts, any other value
 * (conventionally -1, all bits set) encrypts. */
#define TQV_DECRYPT 0
#define TQV_ENCRYPT -1

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the upper-case hex of input[0..inputLength) to output.
 * Sizing (capacity 0): returns 2 * inputLength. Filling: writes exactly
 * 2 * inputLength characters and returns that count. inputLength 0 gives 0. */
TQV_API int32_t CNV_HexStrFromBytes(char* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength);

/* Decodes the hex text inputHex into output.
 * Sizing (capacity 0): checks the hex and returns its byte count. Filling:
 * writes that many bytes and returns the count. The empty text gives 0.
 * A filling call checks and decodes in one pass, writing as it goes; on
 * failure (TQV_E_BAD_HEX, TQV_E_BUFFER_TOO_SHORT) it overwrites the bytes
 * it wrote with zeros and leaves the rest of output as it was (it never
 * writes past the capacity), so no byte decoded from a refused text is left
 * in output. */
TQV_API int32_t CNV_BytesFromHexStr(uint8_t* output, int32_t outputCapacity, const char* inputHex);

/* PKCS #7 (RFC 5652, 6.3): appends 1..blockLength bytes, each holding the
 * count, so the result is a whole number of blocks (an empty input becomes
 * one full block). blockLength 1..255, options 0.
 * Sizing (capacity 0): returns the padded length. Filling: writes the padded
 * data and returns its length. In place: output may be input, with a
 * capacity of at least the padded length. */
TQV_API int32_t PAD_BytesBlock(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                               int32_t blockLength, int32_t options);

/* Removes PKCS #7 padding. blockLength 1..255, options 0. inputLength must
 * be a positive multiple of blockLength: an empty input, which holds no
 * padding, is TQV_E_BAD_PADDING, any other length that is not a multiple
 * TQV_E_PARTIAL_BLOCK. Every pad byte is checked, without branching on the
 * data, and every bad padding gives TQV_E_BAD_PADDING. Writes the unpadded
 * data to output (capacity at least its length) and returns its length, 0 or
 * more. There is no sizing call: the unpadded data is never longer than the
 * input. In place: output may be input. */
TQV_API int32_t PAD_UnpadBytes(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                               int32_t blockLength, int32_t options);

/* PAD_BytesBlock on hex texts: pads the bytes that inputHex encodes and
 * writes the result as (upper-case) hex. Sizing (capacity 0): checks the hex
 * and returns the padded length in characters. Filling: writes that many
 * characters and returns the count. Not in place. */
TQV_API int32_t PAD_HexBlock(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength,
                             int32_t options);

/* PAD_UnpadBytes on hex texts: writes the (upper-case) hex of the unpadded
 * bytes at the start of output (capacity in characters, at least that
 * length; the rest of output is left as it was) and returns its length in
 * characters, 0 or more. The hex is decoded and checked in constant time
 * too. In place: output may be inputHex. */
TQV_API int32_t PAD_UnpadHex(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength,
                             int32_t options);

/* Triple-DES of length bytes (a multiple of 8, 0 allowed) from input to
 * output, in mode "CBC" or "ECB" (any letter case). key points to 24 bytes;
 * iv to 8 bytes (CBC only; ignored and may be null in ECB). Returns TQV_OK.
 * In place: output may be input. */
TQV_API int32_t TDEA_BytesMode(uint8_t* output, const uint8_t* input, int32_t length, const uint8_t* key,
                               int32_t direction, const char* mode, const uint8_t* iv);

/* TDEA_BytesMode on hex texts: keyHex is 48 hex digits (TQV_E_BAD_KEY
 * otherwise), ivHex 16 (TQV_E_BAD_IV otherwise; CBC only, ignored and may be
 * null in ECB), either letter case. The output text must be at least as long
 * as inputHex (TQV_E_BUFFER_TOO_SHORT otherwise: there is no capacity
 * argument; only its first strlen(inputHex) characters are looked at);
 * exactly strlen(inputHex) upper-case digits are written. Returns TQV_OK.
 * In place: output may be inputHex. */
TQV_API int32_t TDEA_HexMode(char* output, const char* inputHex, const char* keyHex, int32_t direction,
                             const char* mode, const char* ivHex);

#ifdef __cplusplus
}
#endif

#endif /* TQVELMORA_H */
