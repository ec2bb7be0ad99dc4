// The program's malloc, calloc and realloc: glibc's own, except when one
// fails. The first failure gives back the memory reserve (MemoryReserve.h)
// and tries again, so that neither the toolkit nor any other library sees it
// fail while there is room to report. A failure once the reserve is spent
// leaves nothing to report with: a fixed message goes to stderr and the
// program ends at once with status 1, before a library that does not expect
// a null pointer can crash on it.
//
// Linked into the program alone (not its tests), with glibc, and never under
// the sanitizers, whose allocator takes the place of these functions.

#include "ClickDispatch.h"
#include "MemoryReserve.h"

#include <cstddef>
#include <cstdint>

#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

// Whether to try once more: true after giving back the reserve; ends the
// program when there is none left to give.
bool RoomMadeForAnotherTry() {
    if (kestrune::memory::GiveBackReserve()) return true;
    if (!kestrune::memory::RanShort()) return false; // no reserve ever set aside
    static const char message[] = "Kestrune ran out of memory.\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(kestrune::kUnexpectedErrorStatus);
}

// Tries `allocate` again after making room; a failure that the room did not
// cure was a request larger than the reserve, not a shortage of memory.
template <typename Allocate>
void* AgainWithRoom(Allocate allocate) {
    if (!RoomMadeForAnotherTry()) return nullptr;
    void* block = allocate();
    if (block == nullptr) kestrune::memory::TakeReserveBack();
    return block;
}

} // namespace

extern "C" void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    if (block == nullptr) block = AgainWithRoom([&] { return __libc_malloc(size); });
    return block;
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    // A count and size whose product overflows is refused, not short of memory.
    const bool overflows = size != 0 && count > SIZE_MAX / size;
    if (block == nullptr && !overflows && count != 0 && size != 0)
        block = AgainWithRoom([&] { return __libc_calloc(count, size); });
    return block;
}

extern "C" void* realloc(void* block, std::size_t size) {
    void* moved = __libc_realloc(block, size);
    // realloc(block, 0) frees the block and may give null: no failure.
    if (moved == nullptr && size != 0) moved = AgainWithRoom([&] { return __libc_realloc(block, size); });
    return moved;
}
