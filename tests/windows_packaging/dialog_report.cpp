// dialog_report.exe <image name>: every control of the top-level windows of
// the processes whose image has that file name (an installer's pages are
// dialogs inside its window), read through Win32 in the caller's Wine
// prefix. One JSON object per window:
//
//   {"title": "Kestrune 1.00 Setup", "visible": true, "controls": [
//     {"class": "Button", "id": 1, "text": "&Next >", "visible": true,
//      "enabled": true, "checked": false}, ...]}
//
// Only ASCII is written (other characters as \uXXXX).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Json(const std::wstring& text) {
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
std::wstring TextOf(HWND window) {
    std::wstring text(65536, L'\0');
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &length))
        length = 0;
    text.resize(length);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring ImageOf(DWORD pid) {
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

struct Search {
    std::wstring image;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (_wcsicmp(ImageOf(pid).c_str(), search->image.c_str()) == 0) search->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectDescendants(HWND window, LPARAM parameter) {
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

void Report(HWND window) {
    std::vector<HWND> controls;
    EnumChildWindows(window, CollectDescendants, reinterpret_cast<LPARAM>(&controls));
    std::string list;
    for (HWND control : controls) {
        const std::wstring className = ClassOf(control);
        const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
        const bool checkable =
            _wcsicmp(className.c_str(), L"Button") == 0 &&
            (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        const bool checked = checkable && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        list += std::string(list.empty() ? "" : ", ") + "{\"class\": " + Json(className) +
                ", \"id\": " + std::to_string(GetDlgCtrlID(control)) + ", \"text\": " + Json(TextOf(control)) +
                ", \"visible\": " + (IsWindowVisible(control) ? "true" : "false") +
                ", \"enabled\": " + (IsWindowEnabled(control) ? "true" : "false") +
                ", \"checked\": " + (checked ? "true" : "false") + "}";
    }
    std::printf("{\"title\": %s, \"visible\": %s, \"controls\": [%s]}\n", Json(TextOf(window)).c_str(),
                IsWindowVisible(window) ? "true" : "false", list.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_report.exe <image file name>\n");
        return 2;
    }
    Search search{argv[1], {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.windows) Report(window);
    return 0;
}
