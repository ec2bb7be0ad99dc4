// Hex encoding and decoding on the widest instruction-set path the CPU runs
// (cpu_paths.h): AVX-512 (with VBMI where present), AVX2, or portable 64-bit
// words. No table in memory indexed by the data and no branch on it, on any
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
