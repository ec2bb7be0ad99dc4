#pragma once
// What the scripted round-trip tests feed through the fake library: the
// default settings, the plaintext as PKCS #7 pads it, and the bytes the fake
// "encrypts" it to.

#include <string>

namespace kestrune::testing {

inline const std::string kKeyHex = "3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64"; // FixedSettings' default
inline const std::string kIvHex = "5B2E7A1D0C9F4E38";                                  // FixedSettings' default
inline const std::string kPlaintextHex = "48656C6C6F20776F726C6421";                   // "Hello world!"
inline const std::string kPaddedHex = kPlaintextHex + "04040404";
inline const std::string kCipherHex = "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF";

} // namespace kestrune::testing
