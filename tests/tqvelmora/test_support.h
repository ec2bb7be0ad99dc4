// Helpers for the library's tests, under the names these tests use: hex
// independent of the library's, lower case, the test data and guarded
// buffers.
#pragma once

#include "GuardedBuffer.h"
#include "LetterCase.h"
#include "ReferenceHex.h"
#include "VectorFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tqvtest {

using Bytes = std::vector<std::uint8_t>;

// The tests' one hex helper and vector reader, under the names these tests
// use: hex of either case to bytes (throws on anything else), upper-case
// hex, and the entries of a CAVP TDES response file.
inline Bytes from_hex(std::string_view hex) { return kestrune::reference::HexBytes(hex); }
inline std::string to_hex(const Bytes& bytes) { return kestrune::reference::UpperHex(bytes); }
inline std::string to_lower(std::string s) { return kestrune::testing::LowerCase(std::move(s)); }

// n bytes drawn from a random engine.
template <typename Engine>
Bytes random_bytes(Engine& engine, std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(engine());
    return b;
}

// The folder of the project's test data.
std::filesystem::path data_dir();

using TdesVector = kestrune::vectors::TdesVector;
inline std::vector<TdesVector> read_rsp(const std::filesystem::path& file) { return kestrune::vectors::ReadRsp(file); }

// The shared guarded buffers (GuardedBuffer.h).
using kestrune::testing::blank_text;
using kestrune::testing::Guarded;

} // namespace tqvtest
