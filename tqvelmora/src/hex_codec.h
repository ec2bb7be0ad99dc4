// Hex encoding and decoding, eight characters at a time in 64-bit words
// (SWAR). No table look-ups and no branches on the data: the same code
// serves public data and secrets (keys, IVs, decrypted data).
#ifndef TQVELMORA_HEX_CODEC_H
#define TQVELMORA_HEX_CODEC_H

#include <cstddef>
#include <cstdint>

namespace tqv::hex {

// Writes the 2 * n upper-case hex digits of in[0..n) to out.
void encode(char* out, const std::uint8_t* in, std::size_t n);

// Decodes 2 * n hex digits of either case into out[0..n). The digits are
// all read, whatever they hold; returns 1 if every one was a hex digit,
// else 0. Output written before a bad digit is not meaningful.
std::uint32_t decode(std::uint8_t* out, const char* in, std::size_t n);

// As decode, without output: 1 if in[0..2n) are all hex digits, else 0.
std::uint32_t validate(const char* in, std::size_t n);

// Copies nChars hex digits, already validated, as upper case. In place
// (out == in) allowed.
void copy_upper(char* out, const char* in, std::size_t nChars);

} // namespace tqv::hex

#endif
