// Helpers for the library's tests: hex independent of the library's, the
// test data and guarded buffers.
#pragma once

#include "ReferenceHex.h"
#include "VectorFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tqvtest {

using Bytes = std::vector<std::uint8_t>;

// The tests' one hex helper and vector reader, under the names these tests
// use: hex of either case to bytes (throws on anything else), upper-case
// hex, and the entries of a CAVP TDES response file.
inline Bytes from_hex(std::string_view hex) { return kestrune::reference::HexBytes(hex); }
inline std::string to_hex(const Bytes& bytes) { return kestrune::reference::UpperHex(bytes); }
std::string to_lower(std::string s);

// The folder of the project's test data.
std::filesystem::path data_dir();

using TdesVector = kestrune::vectors::TdesVector;
inline std::vector<TdesVector> read_rsp(const std::filesystem::path& file) { return kestrune::vectors::ReadRsp(file); }

// A buffer of `size` usable bytes, pre-filled with `fill`, followed by a
// guard of sentinel bytes; a terminated buffer has a zero before its guard,
// which makes it a text of `size` characters.
class Guarded {
public:
    static constexpr std::size_t kGuard = 32;
    static constexpr char kSentinel = '\x5a';

    explicit Guarded(std::size_t size, char fill = ' ', bool terminated = false);
    char* text() { return buf_.data(); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(buf_.data()); }
    std::string contents() const { return std::string(buf_.data(), size_); }
    // True if nothing past the usable bytes (and, for a text, its zero) changed.
    bool guard_intact() const;
    // True if nothing at all changed.
    bool untouched() const { return buf_ == original_; }

private:
    std::size_t size_;
    std::vector<char> buf_, original_;
};

// A guarded text of `size` blanks, as callers prepare an output text.
inline Guarded blank_text(std::size_t size) { return Guarded(size, ' ', true); }

} // namespace tqvtest
