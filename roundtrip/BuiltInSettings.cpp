/*
 * Returns the key and IV constants compiled into the program as Text.
 */
#include "BuiltInSettings.h"

#include "BuiltInSettingsValues.h"

namespace kestrune {

Text BuiltInSettings::TestKeyHex() const { return kBuiltInTestKeyHex; }
Text BuiltInSettings::TestIvHex() const { return kBuiltInTestIvHex; }

} // namespace kestrune
