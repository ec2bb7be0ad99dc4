#pragma once
// The settings compiled into the program: the build settings TestKeyHex and
// TestIvHex, checked when the build was configured.

#include "Settings.h"

namespace kestrune {

class BuiltInSettings : public Settings {
public:
    Text TestKeyHex() const override;
    Text TestIvHex() const override;
};

} // namespace kestrune
