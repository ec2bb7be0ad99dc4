// Run with LD_LIBRARY_PATH holding two absolute folders and nothing relative,
// so that the loader's own search would be used: the file it would pick is
// checked all the same. A FIFO in the first folder would hold the loader in
// open() for ever, a file cut short would kill the process.

#include "LibraryUnavailable.h"
#include "StubRecord.h"
#include "TqVelmoraBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace kestrune {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::filesystem::path First = CHECKED_SEARCH_FIRST;
const std::filesystem::path Second = CHECKED_SEARCH_SECOND;

class CheckedSearch : public ::testing::Test {
protected:
    // Both folders exist from the start, empty.
    void SetUp() override {
        for (const std::filesystem::path& folder : {First, Second}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
    }
    void TearDown() override {
        for (const std::filesystem::path& folder : {First, Second}) std::filesystem::remove_all(folder);
    }
};

TEST_F(CheckedSearch, AFifoFirstInTheSearchIsRefusedAndALaterGoodFileIsLoaded) {
    ASSERT_EQ(mkfifo((First / "libtqVelmora.so").c_str(), 0600), 0);
    TqVelmoraBinding binding({}, true);
    testing::RecordBuffer out;
    try {
        binding.CNV_BytesFromHexStr(out.bytes(), 0, "");
        ADD_FAILURE() << "the FIFO was taken for the library";
    } catch (const LibraryUnavailable& error) {
        EXPECT_THAT(error.what(), HasSubstr((First / "libtqVelmora.so").string() + " is not a regular file"));
    }

    std::filesystem::copy_file(STUB_COMPLETE_FILE, Second / "libtqVelmora.so");
    EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
    EXPECT_THAT(out.record(), StartsWith("complete CNV_BytesFromHexStr"));
}

TEST_F(CheckedSearch, ACopyCutShortFirstInTheSearchIsPassedOver) {
    std::ifstream in(STUB_COMPLETE_FILE, std::ios::binary);
    std::vector<char> head(1000);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(First / "libtqVelmora.so", std::ios::binary).write(head.data(), in.gcount());
    std::filesystem::copy_file(STUB_WITHOUT_HEXMODE_FILE, Second / "libtqVelmora.so");

    TqVelmoraBinding binding({}, true);
    testing::RecordBuffer out;
    EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
    EXPECT_THAT(out.record(), StartsWith("without-hexmode CNV_BytesFromHexStr"));
}

TEST_F(CheckedSearch, NothingAnywhereIsReportedAsTheLoaderReportsIt) {
    TqVelmoraBinding binding({}, true);
    testing::RecordBuffer out;
    try {
        binding.CNV_BytesFromHexStr(out.bytes(), 0, "");
        ADD_FAILURE() << "a library was found";
    } catch (const LibraryUnavailable& error) {
        EXPECT_THAT(error.what(), HasSubstr("libtqVelmora.so: cannot open shared object file"));
    }
}

} // namespace
} // namespace kestrune
