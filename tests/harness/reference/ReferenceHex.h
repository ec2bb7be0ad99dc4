#pragma once
// Hex, written the plain way: upper-case output, either case accepted on
// input, anything else (an odd count, a byte that is not a digit) refused.
// The one hex helper of the tests, and the reference the fuzz targets, the
// stress run and the constant-time checks hold the library's hex to.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::reference {

inline std::string UpperHex(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        hex += digits[bytes[i] / 16];
        hex += digits[bytes[i] % 16];
    }
    return hex;
}

inline std::string UpperHex(const std::vector<std::uint8_t>& bytes) { return UpperHex(bytes.data(), bytes.size()); }

inline std::optional<int> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

inline std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto high = HexDigitValue(hex[i]);
        auto low = HexDigitValue(hex[i + 1]);
        if (!high || !low) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*high * 16 + *low));
    }
    return bytes;
}

// The bytes of hex that a test knows to be good; anything else throws
// std::invalid_argument.
inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
    auto bytes = DecodeHex(hex);
    if (!bytes) throw std::invalid_argument("not an even number of hex digits: " + std::string(hex));
    return *std::move(bytes);
}

// The same bytes as a string of raw bytes.
inline std::string RawFromHex(std::string_view hex) {
    const std::vector<std::uint8_t> bytes = HexBytes(hex);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kestrune::reference
