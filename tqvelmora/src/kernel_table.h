// The table of one instruction-set path's kernels, and the table that the
// operations use: each operation takes it once (cpu::kernels()) and calls
// only what it names. Each path's table is in kernels_<path>.cpp, whose
// getter gives it, or null where this CPU or its operating system lacks an
// instruction set that the path's compile flags allow (cpu_features.h).
#ifndef TQVELMORA_KERNEL_TABLE_H
#define TQVELMORA_KERNEL_TABLE_H

#include <cstddef>
#include <cstdint>

#include "cpu_paths.h"
#include "des_bitslice.h"
#include "des_key_schedule.h"
#include "hex_kernels.h"
#include "stack_depths.h"

namespace tqv::cpu {

struct Kernels {
    Path path;

    // Hex texts, as hex_kernels.h describes each.
    struct Hex {
        std::size_t (*measure)(const char* text, std::uint32_t& bad);
        hex::Pass (*decode_text)(std::uint8_t* out, std::size_t capacity, const char* text);
        void (*decode)(std::uint8_t* out, const char* in, std::size_t n);
        void (*encode)(char* out, const std::uint8_t* in, std::size_t n);
        void (*copy_upper)(char* out, const char* in, std::size_t nChars);
    } hex;

    // The Triple-DES key schedule of the serial and lane kernels.
    void (*key_schedule)(des::TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt);

    // One block after another (des_serial.h): CBC encryption, and ECB of a
    // few blocks.
    void (*cbc_encrypt)(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                        const des::TdeaSchedule& schedule, std::uint8_t chain[8]);
    void (*ecb_serial)(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                       const des::TdeaSchedule& schedule);

    // ECB of several blocks side by side, for short inputs from lanes_from
    // blocks on; null, with lanes_from past any short input, where the path
    // has none.
    void (*ecb_lanes)(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const des::TdeaSchedule& schedule);
    std::size_t lanes_from;

    // Below this many blocks ECB and CBC decryption take the kernels above
    // (des_short_inputs.h) rather than a bitsliced batch: where the two cost
    // the same, measured on AMD Zen 4 with each path forced in turn.
    std::size_t serial_below;

    // The bitsliced batch (des_bitslice.h): ECB and CBC decryption.
    void (*bitslice)(const des::BitsliceJob& job, std::uint8_t* work);

    // How deep the calls on this path write the stack (stack_depths.h).
    StackDepths stack;
};

// Each path's table, or null where it cannot run here.
#define TQV_CPU_PATH_ANY(id, name) const Kernels* kernels_##id();
#define TQV_CPU_PATH_X86(id, name) TQV_CPU_PATH_ANY(id, name)
#include "cpu_path_list.h"
#undef TQV_CPU_PATH_ANY
#undef TQV_CPU_PATH_X86

// The chosen path's table (cpu_paths.h).
const Kernels& kernels();

} // namespace tqv::cpu

#endif
