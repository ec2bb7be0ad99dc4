#include "VersionRecord.h"

#include <cstdio>

namespace kestrune::wintest {

namespace {
std::wstring SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = text ? text : L"error " + std::to_wstring(code);
    LocalFree(text);
    return reason;
}
} // namespace

std::optional<VersionRecord> VersionRecord::Read(const std::filesystem::path& file, std::wstring& reason) {
    const std::wstring name = std::filesystem::path(file).make_preferred().wstring();
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), nullptr);
    if (size == 0) {
        reason = SystemReason(GetLastError());
        return std::nullopt;
    }
    VersionRecord record;
    record.data_.resize(size);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, record.data_.data())) {
        reason = SystemReason(GetLastError());
        return std::nullopt;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(record.data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        reason = L"no fixed file information";
        return std::nullopt;
    }
    record.fixed_ = *static_cast<const VS_FIXEDFILEINFO*>(value);
    if (VerQueryValueW(record.data_.data(), L"\\VarFileInfo\\Translation", &value, &length) &&
        length >= 2 * sizeof(WORD)) {
        const WORD* pair = static_cast<const WORD*>(value);
        wchar_t table[9];
        std::swprintf(table, 9, L"%04X%04X", pair[0], pair[1]);
        record.translation_ = table;
    }
    return record;
}

std::optional<std::wstring> VersionRecord::String(const std::wstring& name) const {
    if (translation_.empty()) return std::nullopt;
    const std::wstring query = L"\\StringFileInfo\\" + translation_ + L"\\" + name;
    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueW takes a non-const block; it does not write into it.
    if (!VerQueryValueW(const_cast<char*>(data_.data()), query.c_str(), &value, &length)) return std::nullopt;
    const wchar_t* text = static_cast<const wchar_t*>(value);
    std::wstring result(text, length);
    while (!result.empty() && result.back() == L'\0') result.pop_back();
    return result;
}

std::wstring DottedVersion(DWORD mostSignificant, DWORD leastSignificant) {
    return std::to_wstring(HIWORD(mostSignificant)) + L"." + std::to_wstring(LOWORD(mostSignificant)) + L"." +
           std::to_wstring(HIWORD(leastSignificant)) + L"." + std::to_wstring(LOWORD(leastSignificant));
}

} // namespace kestrune::wintest
