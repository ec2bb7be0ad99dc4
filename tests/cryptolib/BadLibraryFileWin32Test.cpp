// Bad files under the library's name on Windows: copies of the real
// tqVelmora.dll cut short or marked for another machine, a file that is no
// executable at all and a folder. Each is refused with one sentence that names
// the file once and says what is wrong with it, and a good file put there
// later is loaded by the same binding.

#include "UnavailableMessage.h"
#include "LibraryUnavailable.h"
#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace kestrune {
namespace {

using testing::TemporaryDirectory;
using testing::UnavailableMessage;
using testing::Utf8;

const std::filesystem::path RealLibrary = REAL_LIBRARY_FILE;

std::vector<char> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << Utf8(file);
}

// Presses twice with the bad file in place (the binding must not remember the
// failure, nor fail differently), then puts the real library in its place and
// expects the same binding to load it. Returns the first message.
std::string RefusedThenLoaded(const TemporaryDirectory& folder) {
    TqVelmoraBinding binding({folder.path()});
    const std::uint8_t bytes[] = {0x00, 0xAB};
    const auto press = [&] { binding.CNV_HexStrFromBytes(nullptr, 0, bytes, 2); };
    const std::string first = UnavailableMessage(press);
    EXPECT_EQ(UnavailableMessage(press), first);

    const std::filesystem::path file = folder.path() / TqVelmoraBinding::FileName;
    std::error_code error;
    std::filesystem::remove_all(file, error);
    EXPECT_FALSE(error) << error.message();
    std::filesystem::copy_file(RealLibrary, file);
    EXPECT_EQ(binding.CNV_HexStrFromBytes(nullptr, 0, bytes, 2), 4);
    return first;
}

// What the box says, as a user reads it.
constexpr const char* NotA64BitDll = "is not a valid 64-bit DLL";

void ExpectRefusal(const std::string& message, const std::filesystem::path& file, const char* problem) {
    EXPECT_EQ(message, "The library file " + Utf8(file) + " " + problem + ".");
}

// The offset of the COFF Machine field of a PE image: after the "PE\0\0"
// signature, found at the offset in the DOS header's e_lfanew.
std::size_t MachineOffset(const std::vector<char>& image) {
    std::uint32_t peOffset = 0;
    std::memcpy(&peOffset, image.data() + 0x3C, sizeof peOffset);
    return peOffset + 4;
}

TEST(BadLibraryFileWin32, TheRealLibraryIsAPortableExecutableForThisMachine) {
    const std::vector<char> image = Bytes(RealLibrary);
    ASSERT_GT(image.size(), 4096u);
    ASSERT_EQ(std::memcmp(image.data(), "MZ", 2), 0);
    const std::size_t machine = MachineOffset(image);
    ASSERT_LT(machine + 2, image.size());
    ASSERT_EQ(std::memcmp(image.data() + machine - 4, "PE\0\0", 4), 0);
    std::uint16_t value = 0;
    std::memcpy(&value, image.data() + machine, sizeof value);
    EXPECT_EQ(value, IMAGE_FILE_MACHINE_AMD64);
}

class CutShortLibrary : public ::testing::TestWithParam<int> {};

// Cut after `GetParam()` bytes, or at half the file for 0: each inside the
// image's headers or sections (the COFF symbol table that MinGW leaves at the
// end is no part of the image, and a cut there loads).
TEST_P(CutShortLibrary, IsRefusedByNameAndAGoodFileLoadsAfter) {
    const std::vector<char> image = Bytes(RealLibrary);
    const int cut = GetParam();
    const std::size_t size = cut > 0    ? static_cast<std::size_t>(cut)
                             : cut == 0 ? image.size() / 2
                                        : image.size() - static_cast<std::size_t>(-cut);
    ASSERT_LT(size, image.size());
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / TqVelmoraBinding::FileName;
    Write(file, std::vector<char>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)));
    ExpectRefusal(RefusedThenLoaded(folder), file, NotA64BitDll);
}

INSTANTIATE_TEST_SUITE_P(AtSeveralPoints, CutShortLibrary, ::testing::Values(64, 1000, 4096, 0));

class ForeignMachineLibrary : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(ForeignMachineLibrary, IsRefusedByNameAndAGoodFileLoadsAfter) {
    std::vector<char> image = Bytes(RealLibrary);
    const std::uint16_t machine = GetParam();
    std::memcpy(image.data() + MachineOffset(image), &machine, sizeof machine);
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / TqVelmoraBinding::FileName;
    Write(file, image);
    ExpectRefusal(RefusedThenLoaded(folder), file, NotA64BitDll);
}

INSTANTIATE_TEST_SUITE_P(ArmAndI386, ForeignMachineLibrary,
                         ::testing::Values(std::uint16_t{IMAGE_FILE_MACHINE_ARM64},
                                           std::uint16_t{IMAGE_FILE_MACHINE_I386}));

TEST(BadLibraryFileWin32, AFileThatIsNoExecutableIsRefusedByName) {
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / TqVelmoraBinding::FileName;
    Write(file, std::vector<char>(3000, 'x'));
    ExpectRefusal(RefusedThenLoaded(folder), file, NotA64BitDll);
}

TEST(BadLibraryFileWin32, AFolderOfTheLibrarysNameIsRefusedByName) {
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / TqVelmoraBinding::FileName;
    std::filesystem::create_directory(file);
    ExpectRefusal(RefusedThenLoaded(folder), file, "is a folder, not a DLL");
}

} // namespace
} // namespace kestrune
