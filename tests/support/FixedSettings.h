#pragma once
// Settings with the values a test gives them.

#include "Settings.h"

#include <utility>

namespace kestrune::testing {

inline constexpr char16_t kDefaultKeyHex[] = u"3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64";
inline constexpr char16_t kDefaultIvHex[] = u"5B2E7A1D0C9F4E38";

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
