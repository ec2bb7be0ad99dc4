#include "cpu_paths.h"

#include <atomic>
#include <cstring>

#include "kernel_table.h"

namespace tqv::cpu {
namespace {

using GetKernels = const Kernels* (*)();

// Each path's name and getter, in the order of cpu_path_list.h; a path this
// build has no sources for gets none.
struct Entry {
    const char* name;
    GetKernels get;
};

constexpr Entry kEntries[] = {
#define TQV_CPU_PATH_ANY(id, name) {name, &kernels_##id},
#if defined(TQVELMORA_X86_PATHS)
#  define TQV_CPU_PATH_X86(id, name) {name, &kernels_##id},
#else
#  define TQV_CPU_PATH_X86(id, name) {name, nullptr},
#endif
#include "cpu_path_list.h"
#undef TQV_CPU_PATH_ANY
#undef TQV_CPU_PATH_X86
};
static_assert(sizeof kEntries / sizeof kEntries[0] == sizeof kPaths / sizeof kPaths[0]);

const Entry& entry(Path path) { return kEntries[static_cast<int>(path)]; }

const Kernels* table_of(Path path) {
    const GetKernels get = entry(path).get;
    return get == nullptr ? nullptr : get();
}

const Kernels& widest() {
    for (int i = static_cast<int>(sizeof kPaths / sizeof kPaths[0]) - 1; i > 0; --i)
        if (const Kernels* table = table_of(kPaths[i])) return *table;
    return *kernels_portable();
}

// Null until the first call chooses. Every thread that races to set it
// stores the same table, whose contents are constant, so relaxed order is
// enough.
std::atomic<const Kernels*> chosen{nullptr};

} // namespace

const char* path_name(Path path) { return entry(path).name; }

bool path_named(const char* name, Path& path) {
    for (Path candidate : kPaths)
        if (std::strcmp(name, path_name(candidate)) == 0) {
            path = candidate;
            return true;
        }
    return false;
}

bool can_run(Path path) { return table_of(path) != nullptr; }

const Kernels& kernels() {
    const Kernels* table = chosen.load(std::memory_order_relaxed);
    if (table == nullptr) {
        table = &widest();
        chosen.store(table, std::memory_order_relaxed);
    }
    return *table;
}

Path active() { return kernels().path; }

bool select(Path path) {
    const Kernels* table = table_of(path);
    if (table == nullptr) return false;
    chosen.store(table, std::memory_order_relaxed);
    return true;
}

} // namespace tqv::cpu
