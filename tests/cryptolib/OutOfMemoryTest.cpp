// A library that cannot be mapped because the address space is used up: the
// binding says that memory ran out, not what the loader's mapping call said.
// Each attempt runs in a child process whose address-space limit is what it
// uses already plus a small margin, too little for the library's segments.
// Not built under the sanitizers, which reserve terabytes of address space.

#include "LibraryUnavailable.h"
#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrune {
namespace {

using testing::RecordBuffer;
using testing::TemporaryDirectory;

// The address space this process uses, in bytes.
rlim_t UsedAddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// In a child process: the first call of `folder`'s library with the address
// space limited to its use plus `margin`. What the call raised, or "loaded".
std::string FirstCallWithLittleRoom(const std::filesystem::path& folder, rlim_t margin) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        TqVelmoraBinding binding({folder});
        RecordBuffer out;
        std::string said;
        said.reserve(4096);
        // Room on the heap for the binding's few small allocations (a free
        // block below the mmap threshold stays with the heap), none for a
        // new mapping.
        std::free(std::malloc(64 * 1024));
        const rlim_t limit = UsedAddressSpace() + margin;
        const rlimit little{limit, limit};
        setrlimit(RLIMIT_AS, &little);
        try {
            binding.CNV_BytesFromHexStr(out.bytes(), 0, "");
            said = "loaded";
        } catch (const LibraryUnavailable& error) {
            said = error.what();
        } catch (const std::bad_alloc&) {
            said = "std::bad_alloc";
        }
        const ssize_t written = write(channel[1], said.data(), said.size());
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return said;
}

TEST(OutOfMemory, ALibraryThatCannotBeMappedForWantOfMemoryIsToldSo) {
    TemporaryDirectory folder;
    folder.Place(STUB_COMPLETE_FILE);
    for (const rlim_t margin : {rlim_t{0}, rlim_t{4096}}) {
        SCOPED_TRACE(margin);
        EXPECT_EQ(FirstCallWithLittleRoom(folder.path(), margin),
                  "Kestrune ran out of memory while loading the library " +
                      (folder.path() / LIBRARY_FILE_NAME).string() + ".");
    }
    // With room enough, the same child loads it.
    EXPECT_EQ(FirstCallWithLittleRoom(folder.path(), rlim_t{64} << 20), "loaded");
}

} // namespace
} // namespace kestrune
