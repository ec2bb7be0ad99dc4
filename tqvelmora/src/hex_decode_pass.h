// The two passes over a zero-terminated hex text that every path runs, each
// written once here: measure_pass, the terminator scan that checks the
// digits, and decode_pass, the single pass of hex decoding. Both read whole
// aligned blocks of the text, each loaded once and used for the terminator
// test, the digit check and (in decode_pass) the decode. Only the path files
// include this header; each instantiates it with its own block operations,
// in an unnamed namespace, so that no path's code is linked into another's
// (hex_kernels.h).
//
// A block's decoded bytes are those of the digit pairs that end in it. When
// the text starts at an odd offset in its block, the pairs straddle the
// blocks: each is decoded from the block shifted by one character, the last
// character of the block before coming first.
//
// The bytes of a block before the text and after its terminator are not the
// text's: the caller's memory may end there, so they may be unreadable to a
// memory checker such as valgrind, or never written. They reach no branch
// and no result: the lanes before the text are set to '0' as they are
// loaded, the terminator's place is found from its own lane up (the lanes
// below it being the text's), and the lanes from the terminator on are
// masked by that place before the digit check sees them.
#ifndef TQVELMORA_HEX_DECODE_PASS_H
#define TQVELMORA_HEX_DECODE_PASS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hex_kernels.h"

namespace tqv::hex {
namespace {

// Ops, the operations of one path on a block of Ops::kChars characters:
//   Block                   the registers of one block
//   Flags                   the digit verdict so far
//   load_head(b, p, before) loads the block at p, which holds the text's
//                           first character at `before`, into b, its lanes
//                           below `before` set to '0'; true if it holds a
//                           zero byte (public). Reads nothing that lies
//                           wholly before the text.
//   load(b, p)              loads the aligned block at p into b; true if it
//                           holds a zero byte (public). What b holds after
//                           the first zero byte need not come from p.
//   digits()                a block of '0'
//   first_zero(b)           the lane of b's first zero byte (public)
//   no_flags()              the verdict before any character
//   check(f, b)             folds every lane of b into f
//   check_below(f, b, end)  folds the lanes below `end` into f
//   bad(f)                  nonzero if f saw a character that is no digit
//   decode<Odd>(out, b, p)  the kChars / 2 bytes of b (b shifted by one,
//                           p's last character first, if Odd)
//   decode_range<Odd>(out, at, b, p, from, to), if the path has it: the
//                           bytes [from, to) of those, which start at `at`
//
// decode_part writes the bytes [from, to) of a block whose bytes start at
// `at`, through a copy on the stack; no library call, which would cost more
// than the decode on short texts.
template <class Ops, bool Odd>
TQV_ALWAYS_INLINE void decode_part(std::uint8_t* out, std::ptrdiff_t at, const typename Ops::Block& cur,
                                   const typename Ops::Block& prev, std::size_t from, std::size_t to) {
    // Paths with masked stores write the bytes straight from the registers.
    if constexpr (requires { Ops::template decode_range<Odd>(out, at, cur, prev, from, to); }) {
        Ops::template decode_range<Odd>(out, at, cur, prev, from, to);
        return;
    }
    std::uint8_t bytes[Ops::kChars / 2];
    Ops::template decode<Odd>(bytes, cur, prev);
    const std::uint8_t* src = bytes + (static_cast<std::ptrdiff_t>(from) - at);
    std::uint8_t* dst = out + from;
    const std::size_t n = to - from;
    std::size_t i = 0;
    if constexpr (sizeof bytes >= 8)
        for (; i + 8 <= n; i += 8) std::memcpy(dst + i, src + i, 8);
    for (; i < n; ++i) dst[i] = src[i];
    // The copy holds the text's bytes: zero it where the optimiser must
    // keep the stores.
    std::memset(bytes, 0, sizeof bytes);
    __asm__ __volatile__("" : : "r"(bytes) : "memory");
}

template <class Ops, bool Odd>
TQV_WHOLE_BLOCK_SCAN TQV_ALWAYS_INLINE Pass decode_blocks(std::uint8_t* out, std::size_t capacity, const char* text) {
    constexpr std::size_t kChars = Ops::kChars;
    constexpr auto kBytes = static_cast<std::ptrdiff_t>(kChars / 2);
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const std::uintptr_t first = address & ~std::uintptr_t{kChars - 1};
    const auto before = static_cast<std::size_t>(address - first);
    const auto limit = static_cast<std::ptrdiff_t>(capacity < PTRDIFF_MAX / 2 ? capacity : PTRDIFF_MAX / 2);
    // `at`: where the current block's bytes go in out, below 0 in the first
    // block, whose lanes before the text hold '0'. The block starts at
    // 2 * at + Odd in the text.
    std::ptrdiff_t at = -static_cast<std::ptrdiff_t>((before + (Odd ? 1 : 0)) / 2);
    const char* block = reinterpret_cast<const char*>(first);
    typename Ops::Block prev = Ops::digits(), cur = prev;
    bool ends = Ops::load_head(cur, block, before);
    typename Ops::Flags flags = Ops::no_flags();
    // A whole block without the terminator whose bytes pass the capacity:
    // the text holds more than 2 * capacity + 1 characters.
    const auto too_long = [&](std::ptrdiff_t reached) {
        return Pass{static_cast<std::size_t>(2 * reached + (Odd ? 1 : 0)) + kChars,
                    static_cast<std::size_t>(reached < 0 ? 0 : reached), Ops::bad(flags), false};
    };
    std::size_t written = 0;
    if (!ends) {
        if (at + kBytes > limit) return too_long(at);
        Ops::check(flags, cur);
        if (at == 0)
            Ops::template decode<Odd>(out, cur, prev);
        else
            decode_part<Ops, Odd>(out, at, cur, prev, 0, static_cast<std::size_t>(at + kBytes));
        at += kBytes;
        prev = cur;
        block += kChars;
        // Whole blocks of the text, straight into out, up to the last that
        // fits.
        const std::ptrdiff_t last = limit - kBytes;
        while (!Ops::load(cur, block)) {
            if (at > last) return too_long(at);
            Ops::check(flags, cur);
            Ops::template decode<Odd>(out + at, cur, prev);
            at += kBytes;
            prev = cur;
            block += kChars;
        }
        written = static_cast<std::size_t>(at);
    }
    const std::size_t end = Ops::first_zero(cur);
    Ops::check_below(flags, cur, end);
    const std::size_t length = static_cast<std::size_t>(2 * at + (Odd ? 1 : 0) + static_cast<std::ptrdiff_t>(end));
    const std::size_t bytes = length / 2;
    if (bytes > capacity) return {length, written, Ops::bad(flags), false};
    if (bytes > written) decode_part<Ops, Odd>(out, at, cur, prev, written, bytes);
    return {length, bytes, Ops::bad(flags), true};
}

// The length of the zero-terminated `text`, and in `bad` nonzero if a
// character before its terminator is no hex digit: the scan of the blocks
// from the one holding the text's first character to the one holding its
// terminator.
template <class Ops>
TQV_WHOLE_BLOCK_SCAN TQV_ALWAYS_INLINE std::size_t measure_pass(const char* text, std::uint32_t& bad) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t{Ops::kChars - 1});
    typename Ops::Block cur = Ops::digits();
    typename Ops::Flags flags = Ops::no_flags();
    bool ends = Ops::load_head(cur, block, static_cast<std::size_t>(text - block));
    while (!ends) {
        Ops::check(flags, cur);
        block += Ops::kChars;
        ends = Ops::load(cur, block);
    }
    const std::size_t end = Ops::first_zero(cur);
    Ops::check_below(flags, cur, end);
    bad = Ops::bad(flags);
    return static_cast<std::size_t>(block - text) + end;
}

template <class Ops>
TQV_WHOLE_BLOCK_SCAN TQV_ALWAYS_INLINE Pass decode_pass(std::uint8_t* out, std::size_t capacity, const char* text) {
    // The offset's parity, which the address tells, chooses the loop.
    if (reinterpret_cast<std::uintptr_t>(text) & 1) return decode_blocks<Ops, true>(out, capacity, text);
    return decode_blocks<Ops, false>(out, capacity, text);
}

} // namespace
} // namespace tqv::hex

// The entry points measure and decode_text of the path whose namespace it
// stands in (hex_kernels.h), as the two passes over its block operations.
#define TQV_HEX_BLOCK_PASSES(Ops)                                                                                      \
  TQV_WHOLE_BLOCK_SCAN std::size_t measure(const char* text, std::uint32_t& bad) {                                     \
    return ::tqv::ct::watched() ? measure_pass<Ops<true>>(text, bad) : measure_pass<Ops<false>>(text, bad);            \
  }                                                                                                                    \
  TQV_WHOLE_BLOCK_SCAN Pass decode_text(std::uint8_t* out, std::size_t capacity, const char* text) {                   \
    return ::tqv::ct::watched() ? decode_pass<Ops<true>>(out, capacity, text)                                          \
                                : decode_pass<Ops<false>>(out, capacity, text);                                        \
  }

#endif
