// The hex kernels of each instruction-set path, behind hex_codec.h; each
// path's kernel table (kernel_table.h) names its own. Each path's kernels live in hex_codec_<path>.cpp; they
// are plain functions with one definition each, so the linker never mixes
// code of one path into another (cpu_paths.h).
//
// Every kernel is constant-time in the characters and bytes it is given:
// in-register arithmetic and look-ups only, no table in memory indexed by
// them, no branch on them. Only lengths and the place of a text's
// terminator steer loops.
#ifndef TQVELMORA_HEX_KERNELS_H
#define TQVELMORA_HEX_KERNELS_H

#include <cstddef>
#include <cstdint>

// ct::declassify: the scans make public which bytes of a block are zero,
// which tells no more than the length of the text.
#include "ct.h"

// The terminator scans and the single-pass decodes read aligned words or
// registers (8 to 64 bytes) that hold part of a text, so they read bytes
// before it and after its terminator that share such a word: it never
// crosses a page, but AddressSanitizer judges by the bounds of objects, so
// those kernels alone are left unchecked by it. The portable and AVX2 ones
// read no word that lies wholly outside the text (the AVX-512 ones read
// whole aligned blocks), and no byte outside it decides anything. Every
// other kernel reads exactly its input.
#if defined(__clang__) || defined(__GNUC__)
#  define TQV_WHOLE_BLOCK_SCAN __attribute__((no_sanitize("address")))
#else
#  define TQV_WHOLE_BLOCK_SCAN
#endif

namespace tqv::hex {

// What a single-pass decode found: the text's length (when !fits, only that
// it is longer than 2 * capacity + 1), the bytes it wrote from the start of
// the output, nonzero `bad` if a character it read before the terminator is
// no hex digit, and whether the text's bytes fit the capacity.
struct Pass {
    std::size_t length;
    std::size_t written;
    std::uint32_t bad;
    bool fits;
};

// The kernels of one path, for texts of hex digits:
//   measure:    the length of the zero-terminated `text`; `bad` nonzero if a
//               character before the terminator is no hex digit (either
//               case). Reads every character, whatever they hold.
//   decode_text: measure and decode of the zero-terminated `text` into
//               out[0..capacity) in one pass that shares its loads; writes
//               as it goes and stops, at a block's end, once the text is
//               found longer than the capacity. Reads as measure does.
//   decode:     n bytes from the 2n hex digits at `in` (already checked).
//   encode:     2n upper-case digits from the n bytes at `in`.
//   copy_upper: nChars hex digits (already checked) as upper case; out may
//               be in.
#define TQV_HEX_KERNELS(ns)                                                                                            \
  namespace ns {                                                                                                       \
  std::size_t measure(const char* text, std::uint32_t& bad);                                                           \
  Pass decode_text(std::uint8_t* out, std::size_t capacity, const char* text);                                         \
  void decode(std::uint8_t* out, const char* in, std::size_t n);                                                       \
  void encode(char* out, const std::uint8_t* in, std::size_t n);                                                       \
  void copy_upper(char* out, const char* in, std::size_t nChars);                                                      \
  }

TQV_HEX_KERNELS(portable)
TQV_HEX_KERNELS(avx2)
TQV_HEX_KERNELS(avx512)
#undef TQV_HEX_KERNELS

// AVX-512 with VBMI: byte permutes measure, encode and decode (both ways); copy_upper
// is avx512's.
namespace avx512_vbmi {
std::size_t measure(const char* text, std::uint32_t& bad);
Pass decode_text(std::uint8_t* out, std::size_t capacity, const char* text);
void decode(std::uint8_t* out, const char* in, std::size_t n);
void encode(char* out, const std::uint8_t* in, std::size_t n);
} // namespace avx512_vbmi

} // namespace tqv::hex

#endif
