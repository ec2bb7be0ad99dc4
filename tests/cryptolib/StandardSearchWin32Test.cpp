// The binding's standard search on Windows (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS):
// the program's folder, System32 and folders added with AddDllDirectory, but
// never the current directory or PATH. This executable lives in a folder of
// its own, without any tqVelmora.dll beside it.

#include "LibraryUnavailable.h"
#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kestrune {
namespace {

using ::testing::HasSubstr;
using testing::RecordBuffer;
using testing::TemporaryDirectory;

const std::filesystem::path CompleteStub = STUB_COMPLETE_FILE;

std::string UnavailableMessage(TqVelmoraBinding& binding) {
    RecordBuffer out;
    try {
        binding.PAD_HexBlock(out.text(), 0, "", 8, 0);
    } catch (const LibraryUnavailable& error) {
        return error.what();
    }
    ADD_FAILURE() << "the library was loaded: " << out.record();
    return {};
}

TEST(StandardSearchWin32, NeitherTheCurrentDirectoryNorPathIsSearched) {
    TemporaryDirectory current, onPath;
    current.Place(CompleteStub);
    onPath.Place(CompleteStub);
    testing::ChangedCurrentDirectory inside(current.path());
    const std::wstring path = onPath.path().wstring() + L";" + current.path().wstring();
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", path.c_str()));

    TqVelmoraBinding binding({}, true);
    EXPECT_THAT(UnavailableMessage(binding), HasSubstr("standard search"));
}

// The same search does find a folder that the program adds on purpose, so
// the test above fails for the right reason.
TEST(StandardSearchWin32, FindsAnAddedFolder) {
    TemporaryDirectory added;
    added.Place(CompleteStub);
    DLL_DIRECTORY_COOKIE cookie = AddDllDirectory(added.path().wstring().c_str());
    ASSERT_NE(cookie, nullptr);
    {
        TqVelmoraBinding binding({}, true);
        RecordBuffer out;
        EXPECT_EQ(binding.PAD_HexBlock(out.text(), 0, "", 8, 0), stub::ResultOf("PAD_HexBlock"));
    }
    RemoveDllDirectory(cookie);
}

} // namespace
} // namespace kestrune
