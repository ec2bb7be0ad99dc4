#include "ProgramDirectory.h"

#include <system_error>

#if defined(_WIN32)
#  include <windows.h>
#  include <string>
#endif

namespace kestrune {

std::filesystem::path ProgramDirectory() {
    std::error_code error;
#if defined(_WIN32)
    std::wstring file(32768, L'\0'); // the longest path Windows reports
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0 || length >= file.size()) return {};
    file.resize(length);
    std::filesystem::path program = std::filesystem::canonical(file, error);
#else
    // The kernel's link to the running image; canonical() resolves it, and
    // fails (leaving us with nothing) if the file has since been removed.
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
#endif
    if (error || !program.is_absolute()) return {};
    return program.parent_path();
}

} // namespace kestrune
