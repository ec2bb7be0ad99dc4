// Thin wrappers that call the library's Triple-DES operations on test data
// and check, with GoogleTest, that they succeed and stay inside their buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "tqVelmora.h"

namespace tqvtest {

inline int32_t direction(bool encrypt) { return encrypt ? TQV_ENCRYPT : TQV_DECRYPT; }

// A byte array's element 0, or a valid address if it has none: the library
// refuses null pointers even for length 0.
inline const std::uint8_t* at(const Bytes& b) {
    static const std::uint8_t none = 0;
    return b.empty() ? &none : b.data();
}
inline std::uint8_t* at(Bytes& b) {
    static std::uint8_t none = 0;
    return b.empty() ? &none : b.data();
}

inline const std::uint8_t* iv_or_null(const Bytes& iv) { return iv.empty() ? nullptr : iv.data(); }

// TDEA_BytesMode into a separate, guarded buffer.
inline Bytes tdea_bytes(const Bytes& in, const Bytes& key, bool encrypt, const char* mode, const Bytes& iv) {
    Guarded out(in.size(), '\0');
    EXPECT_EQ(TQV_OK, TDEA_BytesMode(out.bytes(), at(in), static_cast<int32_t>(in.size()), key.data(),
                                     direction(encrypt), mode, iv_or_null(iv)));
    EXPECT_TRUE(out.guard_intact());
    const std::string s = out.contents();
    return Bytes(s.begin(), s.end());
}

// TDEA_BytesMode with output and input the same buffer.
inline Bytes tdea_bytes_in_place(Bytes data, const Bytes& key, bool encrypt, const char* mode, const Bytes& iv) {
    EXPECT_EQ(TQV_OK, TDEA_BytesMode(at(data), at(data), static_cast<int32_t>(data.size()), key.data(),
                                     direction(encrypt), mode, iv_or_null(iv)));
    return data;
}

// TDEA_HexMode into a guarded text of blanks as long as the input.
inline std::string tdea_hex(const std::string& inHex, const std::string& keyHex, bool encrypt, const char* mode,
                            const std::string& ivHex) {
    Guarded out = blank_text(inHex.size());
    EXPECT_EQ(TQV_OK, TDEA_HexMode(out.text(), inHex.c_str(), keyHex.c_str(), direction(encrypt), mode,
                                   ivHex.empty() ? nullptr : ivHex.c_str()));
    EXPECT_TRUE(out.guard_intact());
    return out.contents();
}

// TDEA_HexMode with output and input the same text.
inline std::string tdea_hex_in_place(std::string text, const std::string& keyHex, bool encrypt, const char* mode,
                                     const std::string& ivHex) {
    EXPECT_EQ(TQV_OK, TDEA_HexMode(text.data(), text.c_str(), keyHex.c_str(), direction(encrypt), mode,
                                   ivHex.empty() ? nullptr : ivHex.c_str()));
    return text;
}

} // namespace tqvtest
