#include "MemoryReserve.h"

#include <windows.h>

#include <atomic>

namespace kestrune::memory {

namespace {
std::atomic<void*> reserve{nullptr};
std::atomic<std::size_t> reserveSize{0};
std::atomic<bool> setAside{false};
std::atomic<bool> givenBack{false};

// Committed, so that it counts against the commit limit; untouched, it costs
// no physical memory.
void* Map(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }
} // namespace

void SetReserveAside(std::size_t bytes) noexcept {
    if (setAside.exchange(true)) return;
    void* block = Map(bytes);
    if (block == nullptr) return;
    reserveSize.store(bytes);
    reserve.store(block);
}

bool GiveBackReserve() noexcept {
    void* block = reserve.exchange(nullptr);
    if (block == nullptr) return false;
    givenBack.store(true);
    VirtualFree(block, 0, MEM_RELEASE);
    return true;
}

void TakeReserveBack() noexcept {
    if (!givenBack.load() || reserve.load() != nullptr) return;
    void* block = Map(reserveSize.load());
    if (block == nullptr) return;
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) {
        VirtualFree(block, 0, MEM_RELEASE); // another thread was quicker
        return;
    }
    givenBack.store(false);
}

bool RanShort() noexcept { return givenBack.load(); }

} // namespace kestrune::memory
