// The binding on Windows looks for tqVelmora.dll in the program's folder only:
// never in the current directory, on PATH, or in a folder added with
// AddDllDirectory, though each of them holds a stand-in here. This executable
// lives in a folder of its own, without any tqVelmora.dll beside it.

#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"
#include "UnavailableMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kestrune {
namespace {

using testing::RecordBuffer;
using testing::TemporaryDirectory;
using testing::UnavailableMessage;
using testing::Utf8;

const std::filesystem::path CompleteStub = STUB_COMPLETE_FILE;

TEST(NoSearchWin32, NeitherTheCurrentDirectoryNorPathNorAnAddedFolderIsSearched) {
    TemporaryDirectory current, onPath, added;
    current.Place(CompleteStub);
    onPath.Place(CompleteStub);
    added.Place(CompleteStub);
    testing::ChangedCurrentDirectory inside(current.path());
    const std::wstring path = onPath.path().wstring() + L";" + current.path().wstring();
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", path.c_str()));
    DLL_DIRECTORY_COOKIE cookie = AddDllDirectory(added.path().wstring().c_str());
    ASSERT_NE(cookie, nullptr);
    {
        TqVelmoraBinding binding;
        RecordBuffer out;
        EXPECT_EQ(UnavailableMessage([&] { binding.PAD_HexBlock(out.text(), 0, "", 8, 0); }),
                  "Kestrune cannot find the library tqVelmora.dll in " + Utf8(PROGRAM_FOLDER) + ".");
        EXPECT_EQ(out.record(), "");
    }
    RemoveDllDirectory(cookie);
}

} // namespace
} // namespace kestrune
