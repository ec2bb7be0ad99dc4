// Bad files under the library's name: each is refused before the loader sees
// it (the loader would die of SIGBUS on a file cut short and wait for ever in
// open() on a FIFO), with a reason that names the file and what is wrong, and
// a good file put in its place later is loaded by the same binding.

#include "LibraryFileCheck.h"
#include "UnavailableMessage.h"
#include "LibraryUnavailable.h"
#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

namespace kestrune {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RecordBuffer;
using ::testing::StartsWith;
using testing::TemporaryDirectory;
using testing::UnavailableMessage;

const std::filesystem::path CompleteStub = STUB_COMPLETE_FILE;
constexpr const char* CutShort = "is cut short";
constexpr const char* NotRegular = "is not a regular file";
constexpr const char* ForeignProcessor = "is built for another kind of processor";
constexpr const char* NotALibrary = "is not a shared library";

std::vector<char> Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

// Where the last loadable segment of `bytes` (a library for this machine) ends.
std::uint64_t EndOfLoadableSegments(const std::vector<char>& bytes) {
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::uint64_t end = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) end = std::max<std::uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// The stand-in library with one change made to its bytes.
std::vector<char> Changed(const std::function<void(std::vector<char>&)>& change) {
    std::vector<char> bytes = Contents(CompleteStub);
    change(bytes);
    return bytes;
}

std::vector<char> WithHeader(const std::function<void(ElfW(Ehdr) &)>& change) {
    return Changed([&](std::vector<char>& bytes) {
        ElfW(Ehdr) header;
        std::memcpy(&header, bytes.data(), sizeof header);
        change(header);
        std::memcpy(bytes.data(), &header, sizeof header);
    });
}

// The reason given for refusing `file`, after its name, or "" when the check
// lets it through.
std::string Refusal(const std::filesystem::path& file) {
    OpenFailure failure;
    const LibraryFile checked = LibraryFile::OpenChecked(file, failure);
    if (checked.IsOpen()) return "";
    EXPECT_EQ(failure.kind, OpenFailure::Kind::Refused) << failure.detail;
    return file.string() + " " + failure.detail;
}

TEST(LibraryFileCheck, ALibraryForThisMachineWithEverySegmentInsideIsLetThrough) {
    EXPECT_EQ(Refusal(CompleteStub), "");
    // Only the section headers lie past the last loadable segment, and the
    // loader never reads them: without them the library still loads.
    TemporaryDirectory folder;
    const std::vector<char> bytes = Contents(CompleteStub);
    const std::uint64_t end = EndOfLoadableSegments(bytes);
    ASSERT_LT(end, bytes.size());
    Write(folder.path() / LIBRARY_FILE_NAME, std::vector<char>(bytes.begin(), bytes.begin() + end));
    EXPECT_EQ(Refusal(folder.path() / LIBRARY_FILE_NAME), "");
}

TEST(LibraryFileCheck, ACopyCutShortAnywhereBeforeTheEndOfItsSegmentsIsRefused) {
    const std::vector<char> bytes = Contents(CompleteStub);
    const std::uint64_t end = EndOfLoadableSegments(bytes);
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / LIBRARY_FILE_NAME;
    // Empty, inside the magic number, inside the identification, inside the
    // header, inside the program headers, then inside the segments.
    for (const std::uint64_t cut : {std::uint64_t{0}, std::uint64_t{2}, std::uint64_t{10}, std::uint64_t{40},
                                    std::uint64_t{100}, std::uint64_t{1000}, end / 2, end - 1}) {
        SCOPED_TRACE(cut);
        Write(file, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THAT(Refusal(file), StartsWith(file.string() + " " + CutShort));
    }
}

TEST(LibraryFileCheck, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    TemporaryDirectory folder;
    const std::filesystem::path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path() / "directory");
    for (const std::filesystem::path& file :
         {fifo, folder.path() / "directory", std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Refusal(file), file.string() + " " + NotRegular);
    }
    // Reached through a link, too.
    std::filesystem::create_symlink("/dev/zero", folder.path() / "link");
    EXPECT_THAT(Refusal(folder.path() / "link"), HasSubstr(NotRegular));
}

// Only a name under which nothing at all is there lets the binding look on;
// a link that leads nowhere is there, and is refused.
TEST(LibraryFileCheck, NothingThereIsMissingAndALinkThatLeadsNowhereIsRefused) {
    TemporaryDirectory folder;
    for (const std::filesystem::path& file : {folder.path() / "absent", folder.path() / "absent" / "below"}) {
        SCOPED_TRACE(file);
        OpenFailure failure;
        EXPECT_FALSE(LibraryFile::OpenChecked(file, failure).IsOpen());
        EXPECT_EQ(failure.kind, OpenFailure::Kind::Missing);
    }
    std::filesystem::create_symlink(folder.path() / "absent", folder.path() / "dangling");
    EXPECT_EQ(Refusal(folder.path() / "dangling"),
              (folder.path() / "dangling").string() + " is a link to a file that does not exist");
}

TEST(LibraryFileCheck, ALibraryForAnotherProcessorIsNamedAsSuch) {
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / LIBRARY_FILE_NAME;
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    const Case cases[] = {
        {"aarch64", WithHeader([](ElfW(Ehdr) & h) { h.e_machine = EM_AARCH64; })},
        {"i386", WithHeader([](ElfW(Ehdr) & h) { h.e_machine = EM_386; })},
        {"32-bit", WithHeader([](ElfW(Ehdr) & h) { h.e_ident[EI_CLASS] = ELFCLASS32; })},
        {"big-endian", WithHeader([](ElfW(Ehdr) & h) { h.e_ident[EI_DATA] = ELFDATA2MSB; })},
        // A 32-bit header alone is shorter than a 64-bit one: not "cut short".
        {"32-bit header alone", Changed([](std::vector<char>& bytes) {
             bytes.resize(sizeof(Elf32_Ehdr));
             bytes[EI_CLASS] = ELFCLASS32;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(file, c.bytes);
        EXPECT_THAT(Refusal(file), StartsWith(file.string() + " " + ForeignProcessor));
    }
}

TEST(LibraryFileCheck, WhatIsNotASharedLibraryIsNamedAsSuch) {
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / LIBRARY_FILE_NAME;
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* problem;
    };
    const std::string text = "not a library\n";
    const Case cases[] = {
        {"text", std::vector<char>(text.begin(), text.end()), NotALibrary},
        {"executable", WithHeader([](ElfW(Ehdr) & h) { h.e_type = ET_EXEC; }), NotALibrary},
        {"object file", WithHeader([](ElfW(Ehdr) & h) { h.e_type = ET_REL; }), NotALibrary},
        {"unknown class", WithHeader([](ElfW(Ehdr) & h) { h.e_ident[EI_CLASS] = 7; }), NotALibrary},
        {"odd program header size", WithHeader([](ElfW(Ehdr) & h) { h.e_phentsize = 12; }), NotALibrary},
        {"program headers past the end", WithHeader([](ElfW(Ehdr) & h) { h.e_phoff = 1u << 30; }), CutShort},
        {"program headers reaching past the end",
         WithHeader([&](ElfW(Ehdr) & h) { h.e_phoff = Contents(CompleteStub).size() - sizeof(ElfW(Phdr)); }), CutShort},
        {"a segment past the end", Changed([](std::vector<char>& bytes) {
             ElfW(Ehdr) header;
             std::memcpy(&header, bytes.data(), sizeof header);
             for (unsigned i = 0; i < header.e_phnum; ++i) {
                 ElfW(Phdr) segment;
                 char* at = bytes.data() + header.e_phoff + i * sizeof segment;
                 std::memcpy(&segment, at, sizeof segment);
                 if (segment.p_type != PT_LOAD) continue;
                 segment.p_offset = ~ElfW(Off){0} - 8; // offset + size wraps around
                 std::memcpy(at, &segment, sizeof segment);
                 break;
             }
         }),
         CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(file, c.bytes);
        EXPECT_THAT(Refusal(file), StartsWith(file.string() + " " + c.problem));
    }
}

TEST(LibraryFileCheck, TheBindingReportsEachRefusalAndLoadsAGoodFilePutInItsPlace) {
    const std::vector<char> bytes = Contents(CompleteStub);
    const std::uint64_t end = EndOfLoadableSegments(bytes);
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"cut at 1000 bytes",
         [&](const std::filesystem::path& f) { Write(f, std::vector<char>(bytes.begin(), bytes.begin() + 1000)); },
         CutShort},
        {"cut inside the last segment",
         [&](const std::filesystem::path& f) {
             Write(f, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end - 8)));
         },
         CutShort},
        {"FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, NotRegular},
        {"directory", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, NotRegular},
        {"device", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); }, NotRegular},
        {"aarch64",
         [](const std::filesystem::path& f) { Write(f, WithHeader([](ElfW(Ehdr) & h) { h.e_machine = EM_AARCH64; })); },
         ForeignProcessor},
        {"text",
         [](const std::filesystem::path& f) {
             Write(f, {'h', 'i', '\n'});
         },
         NotALibrary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory folder;
        const std::filesystem::path file = folder.path() / LIBRARY_FILE_NAME;
        c.make(file);
        TqVelmoraBinding binding({folder.path()});
        RecordBuffer out;
        const auto call = [&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); };
        const std::string message = UnavailableMessage(call);
        EXPECT_THAT(message, StartsWith("The library file " + file.string() + " " + c.problem));
        EXPECT_THAT(message, EndsWith("."));
        EXPECT_EQ(UnavailableMessage(call), message); // tried again, refused again

        std::filesystem::remove(file);
        folder.Place(CompleteStub);
        EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
        EXPECT_THAT(out.record(), StartsWith("complete CNV_BytesFromHexStr"));
    }
}

TEST(LibraryFileCheck, MessagesNameTheFileAndEachBindingGetsItsOwnLibrary) {
    TemporaryDirectory folder;
    folder.Place(STUB_WITHOUT_HEXMODE_FILE);
    TqVelmoraBinding binding({folder.path()});
    RecordBuffer out;
    // A missing operation is reported under the file's own name, not under
    // the descriptor the loader was given.
    EXPECT_THAT(UnavailableMessage([&] { binding.TDEA_HexMode(out.text(), "", "", 0, "", ""); }),
                AllOf(HasSubstr((folder.path() / LIBRARY_FILE_NAME).string()), Not(HasSubstr("/proc/self/fd"))));

    // Bindings made one after the other, each from its own file, each get
    // their own library, though the descriptor numbers come round again.
    for (int round = 0; round < 3; ++round) {
        for (const char* stub : {STUB_COMPLETE_FILE, STUB_WITHOUT_HEXMODE_FILE}) {
            SCOPED_TRACE(stub);
            TqVelmoraBinding each({std::filesystem::path(stub).parent_path()});
            each.CNV_BytesFromHexStr(out.bytes(), 0, "");
            EXPECT_THAT(out.record(),
                        StartsWith(std::string(stub) == STUB_COMPLETE_FILE ? "complete CNV_BytesFromHexStr"
                                                                           : "without-hexmode CNV_BytesFromHexStr"));
        }
    }
}

} // namespace
} // namespace kestrune
