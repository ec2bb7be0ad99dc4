// The version records of the built files, read back under Windows (Wine) from
// the files themselves.
#include "VersionRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::wintest {
namespace {

struct Expected {
    const char* label;
    const wchar_t* file;
    DWORD fileType;
    std::vector<std::pair<std::wstring, std::wstring>> strings;
};

void PrintTo(const Expected& expected, std::ostream* os) { *os << expected.label; }

class VersionRecordOf : public ::testing::TestWithParam<Expected> {};

TEST_P(VersionRecordOf, BuiltFile) {
    const Expected& expected = GetParam();
    std::wstring reason;
    const std::optional<VersionRecord> record = VersionRecord::Read(expected.file, reason);
    ASSERT_TRUE(record) << "no version record: " << std::string(reason.begin(), reason.end());

    const VS_FIXEDFILEINFO& fixed = record->Fixed();
    EXPECT_EQ(VS_FFI_SIGNATURE, fixed.dwSignature);
    EXPECT_EQ(L"1.0.0.0", DottedVersion(fixed.dwFileVersionMS, fixed.dwFileVersionLS));
    EXPECT_EQ(L"1.0.0.0", DottedVersion(fixed.dwProductVersionMS, fixed.dwProductVersionLS));
    EXPECT_EQ(expected.fileType, fixed.dwFileType);
    EXPECT_EQ(0u, fixed.dwFileFlags & fixed.dwFileFlagsMask) << "debug, pre-release or patched";

    // US English, Unicode: the table Explorer shows on any system.
    EXPECT_EQ(L"040904B0", record->Translation());
    for (const auto& [name, value] : expected.strings) {
        const std::optional<std::wstring> found = record->String(name);
        ASSERT_TRUE(found) << std::string(name.begin(), name.end()) << " missing";
        EXPECT_EQ(value, *found) << std::string(name.begin(), name.end());
    }
    for (const wchar_t* name : {L"FileDescription", L"LegalCopyright"}) {
        const std::optional<std::wstring> found = record->String(name);
        EXPECT_TRUE(found && !found->empty()) << "no " << std::string(name, name + wcslen(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, VersionRecordOf,
                         ::testing::Values(Expected{"kestrune_exe",
                                                    KESTRUNE_EXE,
                                                    VFT_APP,
                                                    {{L"FileVersion", L"1.00"},
                                                     {L"ProductVersion", L"1.00"},
                                                     {L"ProductName", L"Kestrune"},
                                                     {L"CompanyName", L"The Kestrune developers"},
                                                     {L"InternalName", L"Kestrune"},
                                                     {L"OriginalFilename", L"kestrune.exe"}}},
                                           Expected{"tqVelmora_dll",
                                                    TQVELMORA_DLL,
                                                    VFT_DLL,
                                                    {{L"FileVersion", L"1.00"},
                                                     {L"ProductVersion", L"1.00"},
                                                     {L"ProductName", L"tqVelmora"},
                                                     {L"CompanyName", L"The Kestrune developers"},
                                                     {L"InternalName", L"tqVelmora"},
                                                     {L"OriginalFilename", L"tqVelmora.dll"}}}),
                         [](const ::testing::TestParamInfo<Expected>& info) { return info.param.label; });

} // namespace
} // namespace kestrune::wintest
