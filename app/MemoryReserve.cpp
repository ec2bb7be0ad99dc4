#include "MemoryReserve.h"

#include <atomic>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#else
#  include <sys/mman.h>
#endif

namespace kestrune::memory {

namespace {

#if defined(_WIN32)
// Committed memory counts against the commit limit; untouched, it costs no
// physical memory.
void* MapBlock(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }
void UnmapBlock(void* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); }
#else
// Writable private memory counts against the address-space limit and the
// kernel's commit limit alike; untouched, it costs no physical memory.
void* MapBlock(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}
void UnmapBlock(void* block, std::size_t bytes) { munmap(block, bytes); }
#endif

// Any thread may run out of memory; the toolkit has threads of its own.
std::atomic<void*> reserve{nullptr};
std::atomic<std::size_t> reserveSize{0};
std::atomic<bool> setAside{false};
std::atomic<bool> givenBack{false};
} // namespace

void SetReserveAside(std::size_t bytes) noexcept {
    if (setAside.exchange(true)) return;
    void* block = MapBlock(bytes);
    if (block == nullptr) return;
    reserveSize.store(bytes);
    reserve.store(block);
}

bool GiveBackReserve() noexcept {
    void* block = reserve.exchange(nullptr);
    if (block == nullptr) return false;
    givenBack.store(true);
    UnmapBlock(block, reserveSize.load());
    return true;
}

void TakeReserveBack() noexcept {
    if (!givenBack.load() || reserve.load() != nullptr) return;
    void* block = MapBlock(reserveSize.load());
    if (block == nullptr) return;
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) {
        UnmapBlock(block, reserveSize.load()); // another thread was quicker
        return;
    }
    givenBack.store(false);
}

bool RanShort() noexcept { return givenBack.load(); }

} // namespace kestrune::memory
