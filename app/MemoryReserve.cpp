#include "MemoryReserve.h"

#include <atomic>

#include <sys/mman.h>

namespace kestrune::memory {

namespace {
// Any thread may run out of memory; the toolkit has threads of its own.
std::atomic<void*> reserve{nullptr};
std::atomic<std::size_t> reserveSize{0};
std::atomic<bool> setAside{false};
std::atomic<bool> givenBack{false};
} // namespace

void SetReserveAside(std::size_t bytes) noexcept {
    if (setAside.exchange(true)) return;
    // Writable private memory counts against the address-space limit and the
    // kernel's commit limit alike; untouched, it costs no physical memory.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    reserveSize.store(bytes);
    reserve.store(block);
}

bool GiveBackReserve() noexcept {
    void* block = reserve.exchange(nullptr);
    if (block == nullptr) return false;
    givenBack.store(true);
    munmap(block, reserveSize.load());
    return true;
}

void TakeReserveBack() noexcept {
    if (!givenBack.load() || reserve.load() != nullptr) return;
    void* block = mmap(nullptr, reserveSize.load(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) {
        munmap(block, reserveSize.load()); // another thread was quicker
        return;
    }
    givenBack.store(false);
}

bool RanShort() noexcept { return givenBack.load(); }

} // namespace kestrune::memory
