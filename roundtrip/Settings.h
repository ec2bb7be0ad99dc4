#pragma once
// Where the round trips read their key and IV, afresh at the start of each run.

#include "Text.h"

namespace kestrune {

class Settings {
public:
    virtual ~Settings() = default;
    virtual Text TestKeyHex() const = 0; // 48 hex digits: the 24-byte key
    virtual Text TestIvHex() const = 0;  // 16 hex digits: the 8-byte CBC IV
};

} // namespace kestrune
