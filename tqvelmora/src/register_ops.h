// Instructions that work in registers only (shuffles, permutes, GF(2)
// affine steps, bit-field selects) take the same time whatever their
// operands, so secrets may flow through them. MemorySanitizer, which the
// constant-time check of the AVX-512 paths runs under (ct.h), does not model
// several of them and would report their secret operands as uses;
// in_registers marks such a step for it: the result is secret if any
// operand is, and nothing is reported. Elsewhere it is the plain call.
#ifndef TQVELMORA_REGISTER_OPS_H
#define TQVELMORA_REGISTER_OPS_H

#include "always_inline.h"
#include "ct.h"

namespace tqv::ct {

template <typename Op, typename... Args>
TQV_ALWAYS_INLINE auto in_registers(Op op, Args... args) {
#if defined(TQVELMORA_CT_MSAN)
    const bool secret = ((__msan_test_shadow(&args, sizeof args) != -1) || ...);
    (__msan_unpoison(&args, sizeof args), ...);
    auto result = op(args...);
    if (secret) __msan_poison(&result, sizeof result);
    return result;
#else
    return op(args...);
#endif
}

} // namespace tqv::ct

#endif
