// Run with LD_LIBRARY_PATH holding an empty entry (the current directory), a
// relative entry and, last, the absolute folder of the stand-in without
// TDEA_HexMode: the standard search must skip both relative entries, though
// the current directory and the relative folder hold the complete stand-in.

#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(TqVelmoraBindingStandardSearch, SkipsTheCurrentDirectoryAndRelativeEntries) {
    testing::TemporaryDirectory current;
    current.Place(STUB_COMPLETE_FILE);
    current.Place(STUB_COMPLETE_FILE, RELATIVE_SEARCH_ENTRY);
    testing::ChangedCurrentDirectory inside(current.path());

    TqVelmoraBinding binding({}, true);
    testing::RecordBuffer out;
    EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
    EXPECT_THAT(out.record(), ::testing::StartsWith("without-hexmode CNV_BytesFromHexStr"));
}

} // namespace
} // namespace kestrune
