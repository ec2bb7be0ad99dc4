// The bitsliced kernel on plain 64-bit words: 64 blocks a batch, on any CPU.
#include "des_bitslice_kernel.h"
#include "wipe.h"

namespace tqv::des::bitslice_portable {
namespace {

struct Words {
    using V = std::uint64_t;
    static constexpr std::size_t kLanes = 1;

    static V load(const V* p) { return *p; }
    static void store(V* p, V v) { *p = v; }
    // Little-endian whatever the CPU's order, so that the words' bits mean
    // the same everywhere.
    static V load_blocks(const std::uint8_t* p) {
        V v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
    static void store_blocks(std::uint8_t* p, V v) {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    static V splat(std::int32_t m) { return static_cast<V>(static_cast<std::int64_t>(m)); }
    static V splat64(std::uint64_t v) { return v; }
    template <int n>
    static V shl(V a) {
        return a << n;
    }
    template <int n>
    static V shr(V a) {
        return a >> n;
    }
    static V and_(V a, V b) { return a & b; }
    static V or_(V a, V b) { return a | b; }
    static V xor_(V a, V b) { return a ^ b; }
    static V andnot(V a, V b) { return ~a & b; }
    static V not_(V a) { return ~a; }
};

} // namespace

static_assert(bitslice::Work<Words>::kBytes <= kBitsliceWorkBytes);

void run(const BitsliceJob& job, std::uint8_t* raw) {
    bitslice::run<Words, false>(job, raw);
    secure_wipe(raw, bitslice::Work<Words>::kBytes);
}

} // namespace tqv::des::bitslice_portable
