#include "TqVelmoraBinding.h"

#include "LibraryUnavailable.h"

// Placeholder until the loader is written: every operation reports the
// library as unavailable, exactly as a missing file would.
namespace kestrune {

namespace {
[[noreturn]] void Unavailable() { throw LibraryUnavailable("libtqVelmora.so: the loader is not built yet"); }
} // namespace

TqVelmoraBinding::TqVelmoraBinding() = default;
TqVelmoraBinding::~TqVelmoraBinding() = default;

std::int32_t TqVelmoraBinding::CNV_HexStrFromBytes(char*, std::int32_t, const std::uint8_t*, std::int32_t) { Unavailable(); }
std::int32_t TqVelmoraBinding::CNV_BytesFromHexStr(std::uint8_t*, std::int32_t, const char*) { Unavailable(); }
std::int32_t TqVelmoraBinding::PAD_BytesBlock(std::uint8_t*, std::int32_t, const std::uint8_t*, std::int32_t,
                                              std::int32_t, std::int32_t) { Unavailable(); }
std::int32_t TqVelmoraBinding::PAD_UnpadBytes(std::uint8_t*, std::int32_t, const std::uint8_t*, std::int32_t,
                                              std::int32_t, std::int32_t) { Unavailable(); }
std::int32_t TqVelmoraBinding::PAD_HexBlock(char*, std::int32_t, const char*, std::int32_t, std::int32_t) { Unavailable(); }
std::int32_t TqVelmoraBinding::PAD_UnpadHex(char*, std::int32_t, const char*, std::int32_t, std::int32_t) { Unavailable(); }
std::int32_t TqVelmoraBinding::TDEA_BytesMode(std::uint8_t*, const std::uint8_t*, std::int32_t, const std::uint8_t*,
                                              std::int32_t, const char*, const std::uint8_t*) { Unavailable(); }
std::int32_t TqVelmoraBinding::TDEA_HexMode(char*, const char*, const char*, std::int32_t, const char*,
                                            const char*) { Unavailable(); }

} // namespace kestrune
