#pragma once
// Where the running executable lives.

#include <filesystem>

namespace kestrune {

// The absolute, canonical folder of the running executable, as the operating
// system reports it (never derived from argv[0] or the current directory).
// Empty if the system cannot tell.
std::filesystem::path ProgramDirectory();

} // namespace kestrune
