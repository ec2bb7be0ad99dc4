// Run with LD_LIBRARY_PATH holding an empty entry (the current directory), a
// relative entry and, last, the absolute folder of the complete stand-in; the
// current directory and the relative folder hold the stand-in too. The
// binding looks only in the folders it is given, so none of them is used:
// the loader's search is never asked, neither its LD_LIBRARY_PATH nor its
// other places.

#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"
#include "UnavailableMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrune {
namespace {

using testing::RecordBuffer;
using testing::TemporaryDirectory;
using testing::UnavailableMessage;

const std::string LibraryFile = LIBRARY_FILE_NAME;

class NoLoaderSearch : public ::testing::Test {
protected:
    void SetUp() override {
        const char* search = std::getenv("LD_LIBRARY_PATH");
        ASSERT_NE(search, nullptr);
        ASSERT_THAT(search, ::testing::EndsWith(std::filesystem::path(STUB_COMPLETE_FILE).parent_path().string()));
        current_.Place(STUB_COMPLETE_FILE);
        current_.Place(STUB_COMPLETE_FILE, RELATIVE_SEARCH_ENTRY);
    }
    TemporaryDirectory current_;
    testing::ChangedCurrentDirectory inside_{current_.path()};
};

TEST_F(NoLoaderSearch, FoldersWithoutTheLibraryFindNothingElsewhere) {
    TemporaryDirectory beside, installed;
    TqVelmoraBinding binding({beside.path(), installed.path()});
    RecordBuffer out;
    EXPECT_EQ(UnavailableMessage([&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); }),
              "Kestrune cannot find the library " + LibraryFile + " in " + beside.path().string() + " or in " +
                  installed.path().string() + ".");
    EXPECT_EQ(out.record(), "");
}

// This executable's folder holds no library; neither, on a machine where
// none is installed, does the installed library folder.
TEST_F(NoLoaderSearch, TheProgramsBindingLooksBesideItAndInTheInstalledFolderOnly) {
    const std::filesystem::path installed = TqVelmoraBinding::InstalledLibraryDirectory;
    ASSERT_TRUE(installed.is_absolute()) << installed;
    if (std::filesystem::exists(installed / LibraryFile)) GTEST_SKIP() << "a library is installed in " << installed;
    TqVelmoraBinding binding;
    RecordBuffer out;
    EXPECT_EQ(UnavailableMessage([&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); }),
              "Kestrune cannot find the library " + LibraryFile + " in " + std::string(PROGRAM_FOLDER) + " or in " +
                  installed.string() + ".");
    EXPECT_EQ(out.record(), "");
}

} // namespace
} // namespace kestrune
