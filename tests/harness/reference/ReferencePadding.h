#pragma once
// PKCS #7 padding (RFC 5652, 6.3), written the plain way.

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::reference {

// Appends n = blockLength - length % blockLength bytes of value n.
inline std::vector<std::uint8_t> Pad(std::vector<std::uint8_t> data, int blockLength) {
    const int count = blockLength - static_cast<int>(data.size() % blockLength);
    data.insert(data.end(), count, static_cast<std::uint8_t>(count));
    return data;
}

// The data without its padding, or nothing when the padding is not valid:
// the length must be a positive multiple of the block length and the last
// byte n (1..blockLength) must appear n times at the end.
inline std::optional<std::vector<std::uint8_t>> Unpad(const std::vector<std::uint8_t>& padded, int blockLength) {
    if (padded.empty() || padded.size() % blockLength != 0) return std::nullopt;
    const int count = padded.back();
    if (count < 1 || count > blockLength) return std::nullopt;
    for (std::size_t i = padded.size() - count; i < padded.size(); ++i)
        if (padded[i] != count) return std::nullopt;
    return std::vector<std::uint8_t>(padded.begin(), padded.end() - count);
}

} // namespace kestrune::reference
