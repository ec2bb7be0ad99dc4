#include "LibraryFileCheck.h"

#include "TrustedPath.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {

namespace {

// What a library for this process must say in its ELF header.
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char NativeClass = ELFCLASS64;
#else
constexpr unsigned char NativeClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char NativeByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char NativeByteOrder = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr std::uint16_t NativeMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t NativeMachine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t NativeMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t NativeMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t NativeMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr std::uint16_t NativeMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr std::uint16_t NativeMachine = EM_S390;
#else
#  error "the ELF machine of this processor is not known here"
#endif

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

const std::string CutShort = "is cut short";
const std::string NotALibrary = "is not a shared library";
const std::string ForeignProcessor = "is built for another kind of processor";

// Reads up to `size` bytes at `offset`; the count read, or -1 with errno.
ssize_t ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(descriptor, static_cast<char*>(buffer) + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

std::string ReadError() { return "cannot be read (" + std::string(std::strerror(errno)) + ")"; }

std::string ClassName(unsigned char elfClass) {
    return elfClass == ELFCLASS32 ? "32-bit" : elfClass == ELFCLASS64 ? "64-bit" : "of an unknown class";
}

} // namespace

std::string LibraryFileProblem(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return "cannot be examined (" + std::string(std::strerror(errno)) + ")";
    if (!S_ISREG(status.st_mode)) return "is not a regular file";
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);

    Header header{};
    const ssize_t got = ReadAt(descriptor, &header, sizeof header, 0);
    if (got < 0) return ReadError();
    const auto length = static_cast<std::size_t>(got);
    if (length == 0) return CutShort + " (it is empty)";
    // A file that stops inside the magic number may be the start of a library.
    if (std::memcmp(header.e_ident, ELFMAG, length < SELFMAG ? length : SELFMAG) != 0) return NotALibrary;
    if (length < EI_NIDENT) return CutShort;

    const unsigned char elfClass = header.e_ident[EI_CLASS];
    const unsigned char byteOrder = header.e_ident[EI_DATA];
    if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) || (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB))
        return NotALibrary;
    if (elfClass != NativeClass) return ForeignProcessor + " (it is " + ClassName(elfClass) + ")";
    if (byteOrder != NativeByteOrder) return ForeignProcessor + " (its byte order is not this one's)";
    if (length < sizeof header) return CutShort;
    if (header.e_machine != NativeMachine)
        return ForeignProcessor + " (ELF machine " + std::to_string(header.e_machine) + ")";
    if (header.e_type != ET_DYN) return NotALibrary;
    if (header.e_phnum != 0 && header.e_phentsize != sizeof(ProgramHeader)) return NotALibrary;

    // The program header table, then every loadable segment, inside the file.
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
    if (header.e_phoff > fileSize || tableSize > fileSize - header.e_phoff) return CutShort;
    std::vector<ProgramHeader> segments(header.e_phnum);
    const ssize_t tableGot = ReadAt(descriptor, segments.data(), tableSize, static_cast<off_t>(header.e_phoff));
    if (tableGot < 0) return ReadError();
    if (static_cast<std::uint64_t>(tableGot) != tableSize) return CutShort; // shrunk since fstat
    for (const ProgramHeader& segment : segments) {
        if (segment.p_type != PT_LOAD) continue;
        if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
            return CutShort + " (it holds " + std::to_string(fileSize) + " bytes, its contents reach to byte " +
                   std::to_string(std::uint64_t{segment.p_offset} + segment.p_filesz) + ")";
    }
    return {};
}

LibraryFile::~LibraryFile() {
    if (descriptor_ >= 0) close(descriptor_);
}

LibraryFile::LibraryFile(LibraryFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

LibraryFile& LibraryFile::operator=(LibraryFile&& other) noexcept {
    if (this != &other) {
        LibraryFile previous(std::move(*this)); // closed at the end of this block
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

LibraryFile LibraryFile::OpenChecked(const std::filesystem::path& file, OpenFailure& failure) {
    LibraryFile opened(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY), file);
    if (!opened.IsOpen()) {
        const int error = errno;
        struct stat link {};
        if ((error == ENOENT || error == ENOTDIR) && lstat(file.c_str(), &link) != 0)
            failure = {OpenFailure::Kind::Missing, {}};
        else if (error == ENOENT)
            failure = {OpenFailure::Kind::Refused, "is a link to a file that does not exist"};
        else if (error == ENOMEM)
            failure = {OpenFailure::Kind::OutOfMemory, {}};
        else
            failure = {OpenFailure::Kind::Refused, "cannot be opened (" + std::string(std::strerror(error)) + ")"};
        return {};
    }
    std::string problem = LibraryFileProblem(opened.descriptor_);
    if (problem.empty()) problem = UntrustedPathProblem(file, opened.descriptor_);
    if (!problem.empty()) {
        failure = {OpenFailure::Kind::Refused, std::move(problem)};
        return {};
    }
    return opened;
}

std::string LibraryFile::LoaderName() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

} // namespace kestrune
