// The binding against stand-in libraries: calls reach the library with their
// arguments and results unchanged, and a missing file or operation is
// reported, not remembered, and never looked for in the current directory.

#include "TqVelmoraBinding.h"
#include "UnavailableMessage.h"
#include "LibraryUnavailable.h"
#include "StubRecord.h"
#include "TestDirectories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <vector>

namespace kestrune {
namespace {

using ::testing::AllOf;
using testing::ExpectedRecord;
using ::testing::HasSubstr;
using testing::RecordBuffer;
using testing::TemporaryDirectory;
using testing::UnavailableMessage;
using testing::Utf8;

const std::filesystem::path CompleteStub = STUB_COMPLETE_FILE;
const std::filesystem::path StubWithoutHexMode = STUB_WITHOUT_HEXMODE_FILE;

const void* Address(const void* pointer) { return pointer; }

// The library's file name, as the build makes it.
const std::string LibraryFile = LIBRARY_FILE_NAME;
#if defined(_WIN32)
const std::string NotALibrary = "is not a valid 64-bit DLL";
#else
const std::string NotALibrary = "is not a shared library";
#endif

// The file of the library's SONAME on Linux, the DLL's name on Windows.
TEST(TqVelmoraBinding, LooksForTheLibrarysPublicFileName) {
#if defined(_WIN32)
    EXPECT_STREQ(TqVelmoraBinding::FileName, "tqVelmora.dll");
#else
    EXPECT_STREQ(TqVelmoraBinding::FileName, "libtqVelmora.so.1");
#endif
}

TEST(TqVelmoraBinding, EveryOperationReachesTheLibraryWithItsArgumentsAndItsResult) {
    TqVelmoraBinding binding({CompleteStub.parent_path()});
    const std::uint8_t bytes[3] = {1, 2, 3};
    const std::uint8_t key[24] = {};
    const std::uint8_t iv[8] = {};
    const char hex[] = "0A0B";
    const char keyHex[] = "00";
    const char ivHex[] = "11";
    const char mode[] = "CBC";
    RecordBuffer out;

    struct Case {
        const char* operation;
        std::function<std::int32_t()> call;
        std::string expected;
        std::int32_t result;
    };
    const Case cases[] = {
        {"CNV_HexStrFromBytes", [&] { return binding.CNV_HexStrFromBytes(out.text(), 512, bytes, 3); },
         ExpectedRecord("complete", "CNV_HexStrFromBytes %p %d %p %d", Address(out.text()), 512, Address(bytes), 3),
         stub::ResultOf("CNV_HexStrFromBytes")},
        {"CNV_BytesFromHexStr", [&] { return binding.CNV_BytesFromHexStr(out.bytes(), INT_MAX, hex); },
         ExpectedRecord("complete", "CNV_BytesFromHexStr %p %d %p", Address(out.bytes()), INT_MAX, Address(hex)),
         stub::ResultOf("CNV_BytesFromHexStr")},
        {"PAD_BytesBlock", [&] { return binding.PAD_BytesBlock(out.bytes(), 0, bytes, INT_MIN, 8, 0); },
         ExpectedRecord("complete", "PAD_BytesBlock %p %d %p %d %d %d", Address(out.bytes()), 0, Address(bytes),
                        INT_MIN, 8, 0),
         stub::ResultOf("PAD_BytesBlock")},
        {"PAD_UnpadBytes", [&] { return binding.PAD_UnpadBytes(out.bytes(), 16, out.bytes(), 16, 255, -1); },
         ExpectedRecord("complete", "PAD_UnpadBytes %p %d %p %d %d %d", Address(out.bytes()), 16, Address(out.bytes()),
                        16, 255, -1),
         stub::ResultOf("PAD_UnpadBytes")},
        {"PAD_HexBlock", [&] { return binding.PAD_HexBlock(out.text(), -5, hex, 1, 7); },
         ExpectedRecord("complete", "PAD_HexBlock %p %d %p %d %d", Address(out.text()), -5, Address(hex), 1, 7),
         stub::ResultOf("PAD_HexBlock")},
        {"PAD_UnpadHex", [&] { return binding.PAD_UnpadHex(out.text(), 32, hex, 8, 0); },
         ExpectedRecord("complete", "PAD_UnpadHex %p %d %p %d %d", Address(out.text()), 32, Address(hex), 8, 0),
         stub::ResultOf("PAD_UnpadHex")},
        {"TDEA_BytesMode", [&] { return binding.TDEA_BytesMode(out.bytes(), bytes, 24, key, -1, mode, iv); },
         ExpectedRecord("complete", "TDEA_BytesMode %p %p %d %p %d %p %p", Address(out.bytes()), Address(bytes), 24,
                        Address(key), -1, Address(mode), Address(iv)),
         stub::ResultOf("TDEA_BytesMode")},
        {"TDEA_BytesMode, ECB without IV",
         [&] { return binding.TDEA_BytesMode(out.bytes(), out.bytes(), 8, key, 0, mode, nullptr); },
         ExpectedRecord("complete", "TDEA_BytesMode %p %p %d %p %d %p %p", Address(out.bytes()), Address(out.bytes()),
                        8, Address(key), 0, Address(mode), Address(nullptr)),
         stub::ResultOf("TDEA_BytesMode")},
        {"TDEA_HexMode", [&] { return binding.TDEA_HexMode(out.text(), hex, keyHex, INT_MIN, mode, ivHex); },
         ExpectedRecord("complete", "TDEA_HexMode %p %p %p %d %p %p", Address(out.text()), Address(hex),
                        Address(keyHex), INT_MIN, Address(mode), Address(ivHex)),
         stub::ResultOf("TDEA_HexMode")},
    };
    // Twice: the first round binds each operation, the second uses the kept binding.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.operation << ", round " << round);
            out = RecordBuffer{};
            EXPECT_EQ(c.call(), c.result);
            EXPECT_EQ(out.record(), c.expected);
        }
    }
}

TEST(TqVelmoraBinding, TheSizingCallsNullOutputArrivesAsNull) {
    TqVelmoraBinding binding({CompleteStub.parent_path()});
    const std::uint8_t bytes[1] = {0xFF};
    EXPECT_EQ(binding.CNV_HexStrFromBytes(nullptr, 0, bytes, 1), stub::kResultForNullOutput);
}

TEST(TqVelmoraBinding, AMissingLibraryNamesItAndEveryFolderLookedIn) {
    TemporaryDirectory first, second;
    RecordBuffer out;
    const auto message = [&](std::vector<std::filesystem::path> folders) {
        TqVelmoraBinding binding(std::move(folders));
        return UnavailableMessage([&] { binding.PAD_HexBlock(out.text(), 0, "", 8, 0); });
    };
    EXPECT_EQ(message({first.path()}),
              "Kestrune cannot find the library " + LibraryFile + " in " + Utf8(first.path()) + ".");
    // A folder named twice is looked in once; a relative one is not looked in.
    EXPECT_EQ(message({first.path(), "relative", first.path(), second.path()}),
              "Kestrune cannot find the library " + LibraryFile + " in " + Utf8(first.path()) + " or in " +
                  Utf8(second.path()) + ".");
    EXPECT_EQ(message({{}, "."}), "Kestrune cannot find the library " + LibraryFile +
                                      ", because it cannot tell which folder it runs from.");
}

TEST(TqVelmoraBinding, AFileThatIsNotALibraryIsRefusedByName) {
    TemporaryDirectory folder;
    std::ofstream(folder.path() / LibraryFile) << "not a library\n";
    ASSERT_TRUE(std::filesystem::exists(folder.path() / LibraryFile));
    TqVelmoraBinding binding({folder.path()});
    RecordBuffer out;
    EXPECT_EQ(UnavailableMessage([&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); }),
              "The library file " + Utf8(folder.path() / LibraryFile) + " " + NotALibrary + ".");
}

// A refused file ends the search: a good library further on is not taken.
TEST(TqVelmoraBinding, ARefusedFileIsReportedAndNotReplacedByOneInTheNextFolder) {
    TemporaryDirectory beside, installed;
    std::ofstream(beside.path() / LibraryFile) << "not a library\n";
    installed.Place(CompleteStub);
    TqVelmoraBinding binding({beside.path(), installed.path()});
    RecordBuffer out;
    EXPECT_EQ(UnavailableMessage([&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); }),
              "The library file " + Utf8(beside.path() / LibraryFile) + " " + NotALibrary + ".");
    EXPECT_EQ(out.record(), "");

    // Once nothing is in the first folder, the next one is looked in.
    std::filesystem::remove(beside.path() / LibraryFile);
    EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
    EXPECT_THAT(out.record(), HasSubstr("complete CNV_BytesFromHexStr"));
}

// The file passes every check, but the loader cannot load it: the sentence
// gives the loader's reason, here a library that it needs and cannot find.
TEST(TqVelmoraBinding, ALibraryThatNeedsAMissingOneIsReportedWithTheLoadersReason) {
    TemporaryDirectory folder;
    folder.Place(STUB_NEEDS_DEPENDENCY_FILE);
    TqVelmoraBinding binding({folder.path()});
    RecordBuffer out;
#if defined(_WIN32)
    const std::string reason = "a DLL that it needs cannot be found";
#else
    const std::string reason = "kestrune_stub_dependency.so: cannot open shared object file: No such file or directory";
#endif
    EXPECT_EQ(UnavailableMessage([&] { binding.PAD_HexBlock(out.text(), 0, "", 8, 0); }),
              "The library file " + Utf8(folder.path() / LibraryFile) + " cannot be loaded (" + reason + ").");
}

TEST(TqVelmoraBinding, AMissingOperationIsNamedAndTheOthersStillWork) {
    TqVelmoraBinding binding({StubWithoutHexMode.parent_path()});
    const char hex[] = "00";
    RecordBuffer out;
    const auto callHexMode = [&] { binding.TDEA_HexMode(out.text(), hex, hex, -1, "CBC", hex); };
    EXPECT_EQ(UnavailableMessage(callHexMode), "The library " + Utf8(StubWithoutHexMode.parent_path() / LibraryFile) +
                                                   " has no operation TDEA_HexMode.");

    EXPECT_EQ(binding.PAD_UnpadHex(out.text(), 2, hex, 8, 0), stub::ResultOf("PAD_UnpadHex"));
    EXPECT_EQ(out.record(), ExpectedRecord("without-hexmode", "PAD_UnpadHex %p %d %p %d %d", Address(out.text()), 2,
                                           Address(hex), 8, 0));
    EXPECT_THAT(UnavailableMessage(callHexMode), HasSubstr("TDEA_HexMode"));
}

TEST(TqVelmoraBinding, ALibraryThatAppearsLaterIsLoadedByTheSameBinding) {
    TemporaryDirectory folder;
    TqVelmoraBinding binding({folder.path()});
    RecordBuffer out;
    EXPECT_THAT(UnavailableMessage([&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); }), HasSubstr(LibraryFile));

    folder.Place(CompleteStub);
    EXPECT_EQ(binding.PAD_HexBlock(out.text(), 0, "", 8, 0), stub::ResultOf("PAD_HexBlock"));
    EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
    EXPECT_THAT(out.record(), HasSubstr("complete CNV_BytesFromHexStr"));
}

TEST(TqVelmoraBinding, TheLoadedLibraryIsKeptWhenItsFileGoesAway) {
    TemporaryDirectory folder;
    folder.Place(CompleteStub);
    TqVelmoraBinding binding({folder.path()});
    RecordBuffer out;
    EXPECT_EQ(binding.PAD_UnpadHex(out.text(), 0, "", 8, 0), stub::ResultOf("PAD_UnpadHex"));

    // Windows refuses to remove a loaded DLL; the binding keeps it all the same.
    std::error_code notRemovable;
    std::filesystem::remove(folder.path() / LibraryFile, notRemovable);
    // Bound before, and bound now for the first time, both from the kept library.
    EXPECT_EQ(binding.PAD_UnpadHex(out.text(), 0, "", 8, 0), stub::ResultOf("PAD_UnpadHex"));
    EXPECT_EQ(binding.TDEA_HexMode(out.text(), "", "", 0, "", ""), stub::ResultOf("TDEA_HexMode"));
    EXPECT_THAT(out.record(), HasSubstr("complete TDEA_HexMode"));
}

TEST(TqVelmoraBinding, EachBindingHasItsOwnLibraryAndOperations) {
    TqVelmoraBinding complete({CompleteStub.parent_path()});
    TqVelmoraBinding withoutHexMode({StubWithoutHexMode.parent_path()});
    RecordBuffer out;
    EXPECT_EQ(complete.TDEA_HexMode(out.text(), "", "", 0, "", ""), stub::ResultOf("TDEA_HexMode"));
    EXPECT_THAT(UnavailableMessage([&] { withoutHexMode.TDEA_HexMode(out.text(), "", "", 0, "", ""); }),
                HasSubstr("TDEA_HexMode"));
    withoutHexMode.CNV_BytesFromHexStr(out.bytes(), 0, "");
    EXPECT_THAT(out.record(), HasSubstr("without-hexmode CNV_BytesFromHexStr"));
    complete.CNV_BytesFromHexStr(out.bytes(), 0, "");
    EXPECT_THAT(out.record(), HasSubstr("complete CNV_BytesFromHexStr"));
}

TEST(TqVelmoraBinding, TheCurrentDirectoryIsNeverSearched) {
    TemporaryDirectory current;
    current.Place(CompleteStub);
    current.Place(CompleteStub, "sub");
    TemporaryDirectory empty;
    testing::ChangedCurrentDirectory inside(current.path());
    RecordBuffer out;
    // An empty folder, no folder, and relative folders that would name the
    // current directory or one below it.
    for (const std::filesystem::path& programDirectory :
         {empty.path(), std::filesystem::path(), std::filesystem::path("."), std::filesystem::path("sub")}) {
        SCOPED_TRACE(programDirectory);
        TqVelmoraBinding binding({programDirectory});
        EXPECT_THAT(UnavailableMessage([&] { binding.CNV_HexStrFromBytes(out.text(), 0, nullptr, 0); }),
                    HasSubstr(LibraryFile));
        EXPECT_EQ(out.record(), "");
    }
}

} // namespace
} // namespace kestrune
