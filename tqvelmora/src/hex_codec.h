// Hex encoding and decoding with the kernels of the chosen instruction-set
// path (kernel_table.h): AVX-512 (with VBMI where present), AVX2, or
// portable 64-bit words. No table in memory indexed by the data and no branch on it, on any
// path: the same code serves public data and secrets (keys, IVs, decrypted
// data).
#ifndef TQVELMORA_HEX_CODEC_H
#define TQVELMORA_HEX_CODEC_H

#include <cstddef>
#include <cstdint>

namespace tqv::hex {

// A zero-terminated text, measured: its length, and 1 in `digits` if every
// character before the terminator is a hex digit (either case), else 0.
struct Measured {
    std::size_t length;
    std::uint32_t digits;
};

// Finds the terminator of `text` and checks every character before it, in
// one pass that shares its loads. Every character is read, whatever it
// holds; only the place of the terminator, which the length tells anyway,
// steers the scan. It reads aligned blocks, never one past the block that
// holds the terminator, so never across a page the text does not touch.
Measured measure(const char* text);

// The verdict of decode_text.
enum class Verdict {
    ok,
    bad_hex,  // an odd number of digits, or a character that is no hex digit
    too_long, // more bytes than the capacity
};

struct Decoded {
    std::size_t bytes; // on success, the count written
    Verdict verdict;
};

// Decodes the zero-terminated hex text into out[0..capacity) in one pass:
// each load of the text serves the terminator test, the check of the digits
// and the decode, which writes as it goes. On failure it overwrites the
// bytes it wrote with zeros, so no byte decoded from a refused text is left,
// and nothing beyond them was written. It never writes past the capacity:
// it stops at a block's end once the text is longer. A text both too long
// and bad may get either verdict. It reads as measure does, and every
// character up to the terminator (or the block where the text passes the
// capacity); only the lengths and the place of the terminator steer it, and
// only the verdict, which is public, steers the zeroing.
Decoded decode_text(std::uint8_t* out, std::size_t capacity, const char* text);

// Writes n bytes decoded from the 2 * n hex digits at `in`, which measure
// has found to be hex digits (other characters give meaningless bytes).
// Reads and writes nothing outside those.
void decode(std::uint8_t* out, const char* in, std::size_t n);

// Writes the 2 * n upper-case hex digits of in[0..n) to out.
void encode(char* out, const std::uint8_t* in, std::size_t n);

// Copies nChars hex digits, already checked, as upper case. In place
// (out == in) allowed.
void copy_upper(char* out, const char* in, std::size_t nChars);

} // namespace tqv::hex

#endif
