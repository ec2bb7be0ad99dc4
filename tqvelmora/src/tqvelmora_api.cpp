// The exported operations: argument checks, then the work, then the wipe of
// every secret copy. Nothing is written to an output before all of its
// operation's arguments have been checked, except by CNV_BytesFromHexStr,
// whose one pass checks the text as it decodes and zeroes what it wrote when
// it refuses it.
#include "tqVelmora.h"

#include <cstdint>
#include <cstring>

#include "always_inline.h"
#include "args.h"
#include "ct.h"
#include "des_bitslice.h"
#include "des_key_schedule.h"
#include "des_short_inputs.h"
#include "hex_codec.h"
#include "kernel_table.h"
#include "pkcs7.h"
#include "tdea_modes.h"
#include "wipe.h"

using tqv::args::kMaxResult;
using tqv::args::Mode;

namespace {

// Each operation does its work out of line, in the function of the same name
// in lower case, and then zeroes the stack below its own frame: every frame
// that held a secret, and every register spilled there, lies in reach of
// tqv::wipe_stack, as deep as the chosen path's calls of that kind go
// (stack_depths.h). The bitsliced kernel's frames, deeper still, are wiped
// by the frame that calls it.
TQV_ALWAYS_INLINE void wipe_after(std::size_t tqv::cpu::StackDepths::*kind) {
    const tqv::cpu::StackDepths& stack = tqv::cpu::kernels().stack;
    tqv::wipe_stack(stack.*kind, stack.store_bytes);
}

constexpr std::size_t kKeyBytes = 24;
constexpr std::size_t kIvBytes = 8;

int32_t as_result(std::size_t n) { return static_cast<int32_t>(n); }

// Decodes a key or IV text of exactly 2 * n digits, in constant time
// except for the final verdict, in one pass over the text (out holds zeros
// where it was written when the text is refused).
bool decode_secret_hex(std::uint8_t* out, const char* text, std::size_t n) {
    const tqv::hex::Decoded decoded = tqv::hex::decode_text(out, n, text);
    return decoded.verdict == tqv::hex::Verdict::ok && decoded.bytes == n;
}

// Measures and checks a hex input text, whose count of bytes goes to
// `bytes`: TQV_OK, TQV_E_BAD_HEX (an odd number of digits or a character
// that is not a hex digit) or TQV_E_BAD_LENGTH (more than maxBytes bytes).
// The digits may be secret; only the verdict steers a branch.
int32_t measure_hex_input(const char* text, std::size_t maxBytes, std::size_t& bytes) {
    tqv::hex::Measured measured = tqv::hex::measure(text);
    tqv::ct::declassify(&measured.digits);
    if (measured.length % 2 != 0 || !measured.digits) return TQV_E_BAD_HEX;
    if (measured.length / 2 > maxBytes) return TQV_E_BAD_LENGTH;
    bytes = measured.length / 2;
    return TQV_OK;
}

// The key in the form its kernels use, with the kernels of the chosen path:
// a schedule for CBC encryption, whose blocks go one after another, and for
// inputs too short for a bitsliced batch (des_short_inputs.h), the key's
// masks for the bitsliced one. Secret; wipe() before it goes.
struct ModeKey {
    const tqv::cpu::Kernels& kernels;
    Mode mode;
    bool encrypt, serial;
    tqv::des::TdeaSchedule schedule;
    tqv::des::ParallelKey parallel;

    ModeKey(const std::uint8_t key[kKeyBytes], Mode m, bool enc, std::size_t blocks)
        : kernels(tqv::cpu::kernels()), mode(m), encrypt(enc),
          serial((m == Mode::cbc && enc) || blocks < kernels.serial_below) {
        if (serial)
            kernels.key_schedule(schedule, key, encrypt);
        else
            tqv::des::parallel_key_setup(parallel, key, encrypt);
    }
    void wipe() {
        if (serial)
            tqv::secure_wipe(schedule);
        else
            tqv::secure_wipe(parallel);
    }
};

// Runs the mode over whole blocks with a ready key and chaining value.
void run_mode(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const ModeKey& key,
              std::uint8_t chain[8]) {
    if (key.serial) {
        if (key.mode == Mode::ecb)
            tqv::des::short_ecb(key.kernels, out, in, blocks, key.schedule);
        else if (key.encrypt)
            key.kernels.cbc_encrypt(out, in, blocks, key.schedule, chain);
        else
            tqv::des::short_cbc_decrypt(key.kernels, out, in, blocks, key.schedule, chain);
    } else if (key.mode == Mode::ecb) {
        tqv::des::ecb_parallel(key.kernels, out, in, blocks, key.parallel);
    } else {
        tqv::des::cbc_decrypt_parallel(key.kernels, out, in, blocks, key.parallel, chain);
    }
}

TQV_NEVER_INLINE int32_t hex_str_from_bytes(char* output, int32_t outputCapacity, const uint8_t* input,
                                            int32_t inputLength) {
    if (input == nullptr) return TQV_E_NULL_POINTER;
    if (outputCapacity < 0 || inputLength < 0 || inputLength > INT32_MAX / 2) return TQV_E_BAD_LENGTH;
    const int32_t needed = 2 * inputLength;
    if (outputCapacity == 0) return needed;
    if (output == nullptr) return TQV_E_NULL_POINTER;
    if (outputCapacity < needed) return TQV_E_BUFFER_TOO_SHORT;
    TQV_PLANTED_LEAK("hex_str_from_bytes", input, static_cast<std::size_t>(inputLength));
    tqv::hex::encode(output, input, static_cast<std::size_t>(inputLength));
    return needed;
}

TQV_NEVER_INLINE int32_t bytes_from_hex_str(uint8_t* output, int32_t outputCapacity, const char* inputHex) {
    if (inputHex == nullptr) return TQV_E_NULL_POINTER;
    TQV_PLANTED_LEAK("bytes_from_hex_str", inputHex, 1);
    if (outputCapacity < 0) return TQV_E_BAD_LENGTH;
    if (outputCapacity == 0) {
        std::size_t n = 0;
        if (const int32_t error = measure_hex_input(inputHex, kMaxResult, n)) return error;
        return as_result(n);
    }
    if (output == nullptr) return TQV_E_NULL_POINTER;
    // One pass that checks and decodes; a refused text leaves zeros where
    // it wrote. The capacity, at most kMaxResult, bounds the count.
    const tqv::hex::Decoded decoded = tqv::hex::decode_text(output, static_cast<std::size_t>(outputCapacity), inputHex);
    switch (decoded.verdict) {
    case tqv::hex::Verdict::ok: return as_result(decoded.bytes);
    case tqv::hex::Verdict::too_long: return TQV_E_BUFFER_TOO_SHORT;
    case tqv::hex::Verdict::bad_hex: break;
    }
    return TQV_E_BAD_HEX;
}

TQV_NEVER_INLINE int32_t pad_bytes_block(uint8_t* output, int32_t outputCapacity, const uint8_t* input,
                                         int32_t inputLength, int32_t blockLength, int32_t options) {
    if (input == nullptr) return TQV_E_NULL_POINTER;
    if (outputCapacity < 0 || inputLength < 0) return TQV_E_BAD_LENGTH;
    if (!tqv::args::valid_block_length(blockLength)) return TQV_E_BAD_BLOCK_LENGTH;
    if (options != 0) return TQV_E_BAD_OPTION;
    const std::size_t n = static_cast<std::size_t>(inputLength);
    const std::size_t pad = tqv::pkcs7::pad_count(n, static_cast<std::size_t>(blockLength));
    if (n + pad > kMaxResult) return TQV_E_BAD_LENGTH;
    if (outputCapacity == 0) return as_result(n + pad);
    if (output == nullptr) return TQV_E_NULL_POINTER;
    if (static_cast<std::size_t>(outputCapacity) < n + pad) return TQV_E_BUFFER_TOO_SHORT;
    TQV_PLANTED_LEAK("pad_bytes_block", input, n);
    if (output != input) std::memmove(output, input, n);
    std::memset(output + n, static_cast<int>(pad), pad);
    return as_result(n + pad);
}

TQV_NEVER_INLINE int32_t unpad_bytes(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                                     int32_t blockLength, int32_t options) {
    if (output == nullptr || input == nullptr) return TQV_E_NULL_POINTER;
    if (outputCapacity < 0 || inputLength < 0) return TQV_E_BAD_LENGTH;
    if (!tqv::args::valid_block_length(blockLength)) return TQV_E_BAD_BLOCK_LENGTH;
    if (options != 0) return TQV_E_BAD_OPTION;
    if (inputLength == 0) return TQV_E_BAD_PADDING; // no pad bytes at all
    if (inputLength % blockLength != 0) return TQV_E_PARTIAL_BLOCK;
    const auto block = static_cast<std::uint32_t>(blockLength);
    TQV_PLANTED_LEAK("unpad_bytes", input + (inputLength - blockLength), block);
    tqv::pkcs7::Check check = tqv::pkcs7::check_last_block(input + (inputLength - blockLength), block);
    tqv::ct::declassify(&check);
    if (!check.valid) return TQV_E_BAD_PADDING;
    const int32_t kept = inputLength - static_cast<int32_t>(check.count);
    if (outputCapacity < kept) return TQV_E_BUFFER_TOO_SHORT;
    if (output != input) std::memmove(output, input, static_cast<std::size_t>(kept));
    return kept;
}

TQV_NEVER_INLINE int32_t pad_hex_block(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength,
                                       int32_t options) {
    if (inputHex == nullptr) return TQV_E_NULL_POINTER;
    if (outputCapacity < 0) return TQV_E_BAD_LENGTH;
    if (!tqv::args::valid_block_length(blockLength)) return TQV_E_BAD_BLOCK_LENGTH;
    if (options != 0) return TQV_E_BAD_OPTION;
    std::size_t n = 0;
    if (const int32_t error = measure_hex_input(inputHex, kMaxResult, n)) return error;
    const std::size_t pad = tqv::pkcs7::pad_count(n, static_cast<std::size_t>(blockLength));
    if (n + pad > kMaxResult / 2) return TQV_E_BAD_LENGTH;
    const std::size_t needed = 2 * (n + pad);
    if (outputCapacity == 0) return as_result(needed);
    if (output == nullptr) return TQV_E_NULL_POINTER;
    if (static_cast<std::size_t>(outputCapacity) < needed) return TQV_E_BUFFER_TOO_SHORT;
    TQV_PLANTED_LEAK("pad_hex_block", inputHex, 2 * n);
    tqv::hex::copy_upper(output, inputHex, 2 * n);
    const std::uint8_t padByte = static_cast<std::uint8_t>(pad);
    char padDigits[2];
    tqv::hex::encode(padDigits, &padByte, 1);
    for (std::size_t i = 0; i < pad; ++i) std::memcpy(output + 2 * (n + i), padDigits, 2);
    return as_result(needed);
}

TQV_NEVER_INLINE int32_t unpad_hex(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength,
                                   int32_t options) {
    if (output == nullptr || inputHex == nullptr) return TQV_E_NULL_POINTER;
    if (outputCapacity < 0) return TQV_E_BAD_LENGTH;
    if (!tqv::args::valid_block_length(blockLength)) return TQV_E_BAD_BLOCK_LENGTH;
    if (options != 0) return TQV_E_BAD_OPTION;
    std::size_t n = 0;
    if (const int32_t error = measure_hex_input(inputHex, kMaxResult / 2, n)) return error;
    const auto block = static_cast<std::size_t>(blockLength);
    if (n == 0) return TQV_E_BAD_PADDING;
    if (n % block != 0) return TQV_E_PARTIAL_BLOCK;

    std::uint8_t last[255];
    tqv::hex::decode(last, inputHex + 2 * (n - block), block);
    TQV_PLANTED_LEAK("unpad_hex", last, block);
    tqv::pkcs7::Check check = tqv::pkcs7::check_last_block(last, static_cast<std::uint32_t>(block));
    tqv::secure_wipe(last, block);
    tqv::ct::declassify(&check);
    if (!check.valid) return TQV_E_BAD_PADDING;
    const std::size_t keptDigits = 2 * (n - check.count);
    if (static_cast<std::size_t>(outputCapacity) < keptDigits) return TQV_E_BUFFER_TOO_SHORT;
    tqv::hex::copy_upper(output, inputHex, keptDigits);
    return as_result(keptDigits);
}

TQV_NEVER_INLINE int32_t bytes_mode(uint8_t* output, const uint8_t* input, int32_t length, const uint8_t* key,
                                    int32_t direction, const char* mode, const uint8_t* iv) {
    if (output == nullptr || input == nullptr || key == nullptr || mode == nullptr) return TQV_E_NULL_POINTER;
    const Mode m = tqv::args::parse_mode(mode);
    if (m == Mode::unknown) return TQV_E_BAD_MODE;
    if (m == Mode::cbc && iv == nullptr) return TQV_E_NULL_POINTER;
    if (length < 0) return TQV_E_BAD_LENGTH;
    if (length % static_cast<int32_t>(tqv::des::kBlockSize) != 0) return TQV_E_PARTIAL_BLOCK;

    const std::size_t blocks = static_cast<std::size_t>(length) / tqv::des::kBlockSize;
    ModeKey modeKey(key, m, direction != TQV_DECRYPT, blocks);
    std::uint8_t chain[kIvBytes] = {};
    if (m == Mode::cbc) std::memcpy(chain, iv, kIvBytes);
    TQV_PLANTED_LEAK("bytes_mode_key", key, kKeyBytes);
    TQV_PLANTED_LEAK("bytes_mode_iv", m == Mode::cbc ? iv : nullptr, m == Mode::cbc ? kIvBytes : 0);
    TQV_PLANTED_LEAK("bytes_mode_data", input, blocks * tqv::des::kBlockSize);
    run_mode(output, input, blocks, modeKey, chain);
    modeKey.wipe();
    tqv::secure_wipe(chain);
    return TQV_OK;
}

TQV_NEVER_INLINE int32_t hex_mode(char* output, const char* inputHex, const char* keyHex, int32_t direction,
                                  const char* mode, const char* ivHex) {
    if (output == nullptr || inputHex == nullptr || keyHex == nullptr || mode == nullptr) return TQV_E_NULL_POINTER;
    const Mode m = tqv::args::parse_mode(mode);
    if (m == Mode::unknown) return TQV_E_BAD_MODE;
    if (m == Mode::cbc && ivHex == nullptr) return TQV_E_NULL_POINTER;
    std::size_t inputBytes = 0;
    if (const int32_t error = measure_hex_input(inputHex, SIZE_MAX, inputBytes)) return error;
    if (inputBytes % tqv::des::kBlockSize != 0) return TQV_E_PARTIAL_BLOCK;
    const std::size_t digits = 2 * inputBytes;

    // Secrets live in these locals from here on; every path below wipes them.
    std::uint8_t key[kKeyBytes];
    std::uint8_t chain[kIvBytes] = {};
    int32_t result = TQV_OK;
    if (!decode_secret_hex(key, keyHex, kKeyBytes))
        result = TQV_E_BAD_KEY;
    else if (m == Mode::cbc && !decode_secret_hex(chain, ivHex, kIvBytes))
        result = TQV_E_BAD_IV;
    // In place the output text is the input, measured above: its digits,
    // which are secret, are not searched a second time.
    else if (output != inputHex && tqv::args::bounded_length(output, digits) < digits)
        result = TQV_E_BUFFER_TOO_SHORT;

    if (result == TQV_OK) {
        TQV_PLANTED_LEAK("hex_mode_key", key, kKeyBytes);
        TQV_PLANTED_LEAK("hex_mode_iv", chain, m == Mode::cbc ? kIvBytes : 0);
        ModeKey modeKey(key, m, direction != TQV_DECRYPT, inputBytes / tqv::des::kBlockSize);
        // Decode, transform and encode a piece at a time. Each piece is read
        // in full before its digits are written, so in place works. A piece
        // is the widest path's batch.
        constexpr std::size_t kPieceBlocks = 512;
        std::uint8_t piece[kPieceBlocks * tqv::des::kBlockSize];
        std::size_t blocks = inputBytes / tqv::des::kBlockSize;
        for (std::size_t at = 0; blocks > 0;) {
            const std::size_t now = blocks < kPieceBlocks ? blocks : kPieceBlocks;
            const std::size_t bytes = now * tqv::des::kBlockSize;
            tqv::hex::decode(piece, inputHex + at, bytes);
            TQV_PLANTED_LEAK("hex_mode_data", piece, bytes);
            run_mode(piece, piece, now, modeKey, chain);
            tqv::hex::encode(output + at, piece, bytes);
            at += 2 * bytes;
            blocks -= now;
        }
        tqv::secure_wipe(piece, inputBytes < sizeof piece ? inputBytes : sizeof piece); // what the pieces used
        modeKey.wipe();
    }
    tqv::secure_wipe(key);
    tqv::secure_wipe(chain);
    return result;
}

} // namespace

int32_t CNV_HexStrFromBytes(char* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength) {
    const int32_t result = hex_str_from_bytes(output, outputCapacity, input, inputLength);
    wipe_after(&tqv::cpu::StackDepths::codec);
    return result;
}

int32_t CNV_BytesFromHexStr(uint8_t* output, int32_t outputCapacity, const char* inputHex) {
    const int32_t result = bytes_from_hex_str(output, outputCapacity, inputHex);
    wipe_after(&tqv::cpu::StackDepths::codec);
    return result;
}

int32_t PAD_BytesBlock(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                       int32_t blockLength, int32_t options) {
    const int32_t result = pad_bytes_block(output, outputCapacity, input, inputLength, blockLength, options);
    wipe_after(&tqv::cpu::StackDepths::codec);
    return result;
}

int32_t PAD_UnpadBytes(uint8_t* output, int32_t outputCapacity, const uint8_t* input, int32_t inputLength,
                       int32_t blockLength, int32_t options) {
    const int32_t result = unpad_bytes(output, outputCapacity, input, inputLength, blockLength, options);
    wipe_after(&tqv::cpu::StackDepths::codec);
    return result;
}

int32_t PAD_HexBlock(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options) {
    const int32_t result = pad_hex_block(output, outputCapacity, inputHex, blockLength, options);
    wipe_after(&tqv::cpu::StackDepths::codec);
    return result;
}

int32_t PAD_UnpadHex(char* output, int32_t outputCapacity, const char* inputHex, int32_t blockLength, int32_t options) {
    const int32_t result = unpad_hex(output, outputCapacity, inputHex, blockLength, options);
    wipe_after(&tqv::cpu::StackDepths::codec);
    return result;
}

int32_t TDEA_BytesMode(uint8_t* output, const uint8_t* input, int32_t length, const uint8_t* key, int32_t direction,
                       const char* mode, const uint8_t* iv) {
    const int32_t result = bytes_mode(output, input, length, key, direction, mode, iv);
    wipe_after(&tqv::cpu::StackDepths::bytes_mode);
    return result;
}

int32_t TDEA_HexMode(char* output, const char* inputHex, const char* keyHex, int32_t direction, const char* mode,
                     const char* ivHex) {
    const int32_t result = hex_mode(output, inputHex, keyHex, direction, mode, ivHex);
    wipe_after(&tqv::cpu::StackDepths::hex_mode);
    return result;
}
