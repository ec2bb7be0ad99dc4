// The choice of hex kernels by instruction-set path.
#include "hex_codec.h"

#include "cpu_paths.h"
#include "ct.h"
#include "hex_kernels.h"
#include "wipe.h"

namespace tqv::hex {

// Picks a kernel for each hex operation by switching on cpu::active(); the default case takes
// whatever path has no case of its own, and is the sole one when TQVELMORA_X86_PATHS is undefined.
// The decode, encode and copy_upper wrappers pass their arguments straight on and check nothing,
// so decode and copy_upper rely on digits checked beforehand. The measure and decode_text wrappers
// also turn the kernel's error bits, nonzero after a bad character, into a result.
Measured measure(const char* text) {
    std::uint32_t bad = 0;
    std::size_t length = 0;
    switch (cpu::active()) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx512_vbmi: length = avx512_vbmi::measure(text, bad); break;
    case cpu::Path::avx512: length = avx512::measure(text, bad); break;
    case cpu::Path::avx2: length = avx2::measure(text, bad); break;
#endif
    default: length = portable::measure(text, bad); break;
    }
    // Folds the bits without a branch: bad == 0 gives 1, and a flag in any lane, say 0x10, gives
    // 0.
    return {length, 1u & ~ct::mask_nonzero(bad)};
}

Decoded decode_text(std::uint8_t* out, std::size_t capacity, const char* text) {
    Pass pass{};
    switch (cpu::active()) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx512_vbmi: pass = avx512_vbmi::decode_text(out, capacity, text); break;
    case cpu::Path::avx512: pass = avx512::decode_text(out, capacity, text); break;
    case cpu::Path::avx2: pass = avx2::decode_text(out, capacity, text); break;
#endif
    default: pass = portable::decode_text(out, capacity, text); break;
    }
    std::uint32_t digits = 1u & ~ct::mask_nonzero(pass.bad);
    // The branches below depend on this bit, so it is made public first; it tells only whether a
    // bad digit was seen, not where.
    tqv_declassify(&digits, sizeof digits);
    Verdict verdict = Verdict::ok;
    // Capacity comes first, since a pass that stopped early has not seen the whole text. With room
    // enough, "ABC" has length 3 and is refused as odd.
    if (!pass.fits)
        verdict = Verdict::too_long;
    else if (pass.length % 2 != 0 || !digits)
        verdict = Verdict::bad_hex;
    if (verdict == Verdict::ok) return {pass.written, verdict};
    // The kernel stores bytes before the verdict is known, so a refused text has already left
    // pass.written bytes in out.
    secure_wipe(out, pass.written);
    return {0, verdict};
}

void decode(std::uint8_t* out, const char* in, std::size_t n) {
    switch (cpu::active()) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx512_vbmi: return avx512_vbmi::decode(out, in, n);
    case cpu::Path::avx512: return avx512::decode(out, in, n);
    case cpu::Path::avx2: return avx2::decode(out, in, n);
#endif
    default: return portable::decode(out, in, n);
    }
}

void encode(char* out, const std::uint8_t* in, std::size_t n) {
    switch (cpu::active()) {
#if defined(TQVELMORA_X86_PATHS)
    case cpu::Path::avx512_vbmi: return avx512_vbmi::encode(out, in, n);
    case cpu::Path::avx512: return avx512::encode(out, in, n);
    case cpu::Path::avx2: return avx2::encode(out, in, n);
#endif
    default: return portable::encode(out, in, n);
    }
}

void copy_upper(char* out, const char* in, std::size_t nChars) {
    switch (cpu::active()) {
#if defined(TQVELMORA_X86_PATHS)
    // Shares the avx512 kernel, whose upper-casing is just a shift, an AND and an AND-NOT.
    case cpu::Path::avx512_vbmi:
    case cpu::Path::avx512: return avx512::copy_upper(out, in, nChars);
    case cpu::Path::avx2: return avx2::copy_upper(out, in, nChars);
#endif
    default: return portable::copy_upper(out, in, nChars);
    }
}

} // namespace tqv::hex
