#include "BuiltInSettings.h"

namespace kestrune {

Text BuiltInSettings::TestKeyHex() const { return u"3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64"; }
Text BuiltInSettings::TestIvHex() const { return u"5B2E7A1D0C9F4E38"; }

} // namespace kestrune
