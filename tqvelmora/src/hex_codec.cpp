// The hex operations, on the kernels of the chosen instruction-set path.
#include "hex_codec.h"

#include "ct.h"
#include "hex_kernels.h"
#include "kernel_table.h"
#include "wipe.h"

namespace tqv::hex {

Measured measure(const char* text) {
    std::uint32_t bad = 0;
    const std::size_t length = cpu::kernels().hex.measure(text, bad);
    // Folds the mask to one bit without a branch: bad 0 gives 1 & ~0 = 1, a nonzero bad gives 0.
    return {length, 1u & ~ct::mask_nonzero(bad)};
}

Decoded decode_text(std::uint8_t* out, std::size_t capacity, const char* text) {
    const Pass pass = cpu::kernels().hex.decode_text(out, capacity, text);
    std::uint32_t digits = 1u & ~ct::mask_nonzero(pass.bad);
    // The branches below need this one bit in the clear; pass.bad itself, which can hold a bit for
    // each bad lane, is not released.
    ct::declassify(&digits);
    Verdict verdict = Verdict::ok;
    // Tested before the digits, so a text that fails both ways here reports too_long.
    if (!pass.fits)
        verdict = Verdict::too_long;
    else if (pass.length % 2 != 0 || !digits)
        verdict = Verdict::bad_hex;
    if (verdict == Verdict::ok) return {pass.written, verdict};
    // pass.written bounds the wipe, so it must count what the kernel stored for a refused text
    // too, though the caller is told 0.
    secure_wipe(out, pass.written);
    return {0, verdict};
}

void decode(std::uint8_t* out, const char* in, std::size_t n) { cpu::kernels().hex.decode(out, in, n); }

void encode(char* out, const std::uint8_t* in, std::size_t n) { cpu::kernels().hex.encode(out, in, n); }

void copy_upper(char* out, const char* in, std::size_t nChars) { cpu::kernels().hex.copy_upper(out, in, nChars); }

} // namespace tqv::hex
