#pragma once
// The settings compiled into the program.

#include "Settings.h"

namespace kestrune {

class BuiltInSettings : public Settings {
public:
    Text TestKeyHex() const override;
    Text TestIvHex() const override;
};

} // namespace kestrune
