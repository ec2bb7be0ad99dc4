// Argument checks shared by the entry points.
#ifndef TQVELMORA_ARGS_H
#define TQVELMORA_ARGS_H

#include <cstddef>
#include <cstdint>

namespace tqv::args {

enum class Mode { cbc, ecb, unknown };

// "CBC" or "ECB" in any letter case; reads no further than the mode's
// terminating zero or its fourth character.
Mode parse_mode(const char* mode);

// strlen(s) if that is below limit, else limit. Reads neither beyond the
// terminating zero nor beyond s[limit - 1], so it is safe on a text that
// may be shorter than limit.
std::size_t bounded_length(const char* s, std::size_t limit);

// Block lengths for padding: 1..255.
inline bool valid_block_length(std::int32_t blockLength) { return blockLength >= 1 && blockLength <= 255; }

// Largest result an operation can return.
inline constexpr std::size_t kMaxResult = 0x7fffffff;

} // namespace tqv::args

#endif
