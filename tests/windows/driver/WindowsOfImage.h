#pragma once
// What the test drivers that read windows back through Win32 share: JSON
// text in ASCII, a window's text and class, and the top-level windows and
// child controls of the processes whose image has a given file name.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestrune::testing {

// A JSON string of ASCII (other characters as \uXXXX), so that no console
// code page stands in the way.
inline std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

// WM_GETTEXT, which the system carries across processes; a hung window gives
// an empty text instead of a hung report.
inline std::wstring TextOf(HWND window) {
    std::wstring text(65536, L'\0');
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &length))
        length = 0;
    text.resize(length);
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

// The file name of a process's image.
inline std::wstring ImageOf(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return L"";
    std::wstring path(MAX_PATH * 4, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) size = 0;
    CloseHandle(process);
    path.resize(size);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The top-level windows of every process whose image is called `image`, in
// Z order from the top.
inline std::vector<HWND> WindowsOfImage(const std::wstring& image) {
    struct Search {
        std::wstring image;
        std::vector<HWND> windows;
    } search{image, {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* found = reinterpret_cast<Search*>(parameter);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (_wcsicmp(ImageOf(pid).c_str(), found->image.c_str()) == 0) found->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// Every descendant of `window`.
inline std::vector<HWND> ControlsOf(HWND window) {
    std::vector<HWND> controls;
    EnumChildWindows(
        window,
        [](HWND control, LPARAM parameter) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

} // namespace kestrune::testing
