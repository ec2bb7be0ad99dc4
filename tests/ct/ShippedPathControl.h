#pragma once
// The instruction-set path of the shipped library, which exports its
// operations only: the functions of cpu_paths.h are found by name in the
// library file's own symbol table, where the linker keeps them as local
// symbols, and called at the address where the library was loaded.

#include <optional>

#include "CpuPathChoice.h"

namespace kestrune::ct {

// The path control of the loaded library that holds `exported`, one of its
// operations; none (with the reason on stderr) if its file has no symbol
// table or lacks one of the functions.
std::optional<testing::PathControl> ShippedPathControl(const void* exported);

} // namespace kestrune::ct
