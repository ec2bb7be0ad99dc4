#pragma once
// What the scripted round-trip tests feed through the fake library: the
// default settings, the plaintext as PKCS #7 pads it, and the bytes the fake
// "encrypts" it to.

#include "DefaultSettings.h"

#include <string>

namespace kestrune::testing {

inline const std::string kKeyHex = defaults::kTestKeyHex;            // FixedSettings' default
inline const std::string kIvHex = defaults::kTestIvHex;              // FixedSettings' default
inline const std::string kPlaintextHex = "48656C6C6F20776F726C6421"; // "Hello world!"
inline const std::string kPaddedHex = kPlaintextHex + "04040404";
inline const std::string kCipherHex = "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF";

} // namespace kestrune::testing
