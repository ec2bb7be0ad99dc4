// The settings compiled in are the values the build was configured with.

#include "BuiltInSettings.h"

#include "TextForTests.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(BuiltInSettings, AreTheConfiguredValues) {
    const BuiltInSettings settings;
    EXPECT_EQ(settings.TestKeyHex(), testing::Ascii(KESTRUNE_CONFIGURED_KEY_HEX));
    EXPECT_EQ(settings.TestIvHex(), testing::Ascii(KESTRUNE_CONFIGURED_IV_HEX));
}

} // namespace
} // namespace kestrune
