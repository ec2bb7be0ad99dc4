// Built into the folder of the complete stand-in library, so the
// default-constructed binding must find that library next to this executable,
// whatever the current directory holds.

#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(TqVelmoraBindingDefault, LoadsTheLibraryNextToTheExecutable) {
    // A different library in the current directory must not be the one used.
    testing::TemporaryDirectory current;
    current.Place(STUB_WITHOUT_HEXMODE_FILE);
    testing::ChangedCurrentDirectory inside(current.path());

    TqVelmoraBinding binding;
    testing::RecordBuffer out;
    EXPECT_EQ(binding.TDEA_HexMode(out.text(), "", "", 0, "", ""), stub::ResultOf("TDEA_HexMode"));
    EXPECT_THAT(out.record(), ::testing::StartsWith("complete TDEA_HexMode"));
}

} // namespace
} // namespace kestrune
