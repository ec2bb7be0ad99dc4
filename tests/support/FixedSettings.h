#pragma once
// Settings with the values a test gives them.

#include "DefaultSettings.h"
#include "Settings.h"

#include <utility>

namespace kestrune::testing {

inline constexpr const char16_t* kDefaultKeyHex = defaults::kTestKeyHexText;
inline constexpr const char16_t* kDefaultIvHex = defaults::kTestIvHexText;

class FixedSettings : public Settings {
public:
    FixedSettings(Text keyHex = kDefaultKeyHex, Text ivHex = kDefaultIvHex)
        : keyHex_(std::move(keyHex)), ivHex_(std::move(ivHex)) {}

    Text TestKeyHex() const override { return keyHex_; }
    Text TestIvHex() const override { return ivHex_; }

private:
    Text keyHex_;
    Text ivHex_;
};

} // namespace kestrune::testing
