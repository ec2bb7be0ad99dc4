// The program's binding, built next to the real libtqVelmora.so, reaches it.

#include "TqVelmoraBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

TEST(TqVelmoraBindingRealLibrary, ConvertsBytesToHexThroughTheLibrary) {
    TqVelmoraBinding binding;
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    ASSERT_EQ(binding.CNV_HexStrFromBytes(nullptr, 0, bytes, 3), 6);
    std::string hex(6, ' ');
    ASSERT_EQ(binding.CNV_HexStrFromBytes(hex.data(), 6, bytes, 3), 6);
    EXPECT_EQ(hex, "00AB7F");
}

} // namespace
} // namespace kestrune
