#pragma once
// The version record of a PE file, read back through Win32 itself
// (GetFileVersionInfoW, VerQueryValueW) as Explorer reads it.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kestrune::wintest {

class VersionRecord {
public:
    // The record of `file`; nullopt if it has none (with the system's reason
    // in `reason`).
    static std::optional<VersionRecord> Read(const std::filesystem::path& file, std::wstring& reason);

    // The fixed part: numeric versions, file type, flags.
    const VS_FIXEDFILEINFO& Fixed() const { return fixed_; }

    // A value of the string table of the record's first translation (such as
    // L"ProductName"); nullopt if there is none.
    std::optional<std::wstring> String(const std::wstring& name) const;

    // The first translation, as the string table's name: L"040904B0".
    const std::wstring& Translation() const { return translation_; }

private:
    std::string data_;
    VS_FIXEDFILEINFO fixed_{};
    std::wstring translation_;
};

// "major.minor.build.revision" of a version split over two 32-bit halves.
std::wstring DottedVersion(DWORD mostSignificant, DWORD leastSignificant);

} // namespace kestrune::wintest
