// window_report.exe <image name>: what a user sees of a running program,
// read through Win32 in the program's own Wine prefix. Prints one JSON
// object per line for each top-level window of every process whose image
// has that file name (kestrune.exe), in Z order from the top:
//
//   {"hwnd": "0x1234", "pid": 32, "class": "#32770", "title": "Kestrune",
//    "visible": true, "enabled": true, "owner": "0x5678", "client": [312, 213],
//    "origin": [10, 30], "dpi": 96, "text": "...", "icon": true, "focus": "OK",
//    "children": [{"class": "Button", "id": 1, "caption": "OK",
//                  "rect": [x, y, w, h], "default": true, "visible": true}]}
//
// "origin" is the client area's top-left corner on the screen, "rect" a
// child's place in the client area. "text" is a message box's text (its static control 0xFFFF), "icon"
// whether it shows an icon, "focus" the caption of the control that has the
// keyboard focus in the window's thread, if it is one of the window's own.
// Only ASCII is written (other characters as \uXXXX), so no console code
// page stands in the way.
#include <windows.h>

#include <cstdio>
#include <cwchar>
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

std::string Handle(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "\"0x%llx\"", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT is marshalled across processes for every window.
    std::wstring text(4096, L'\0');
    const LRESULT length = SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                                               SMTO_ABORTIFHUNG, 2000, nullptr)
                               ? static_cast<LRESULT>(wcslen(text.c_str()))
                               : 0;
    text.resize(static_cast<std::size_t>(length));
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

BOOL CALLBACK CollectChildren(HWND window, LPARAM parameter) {
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

void Report(HWND window) {
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &pid);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(thread, &gui);

    RECT client{};
    GetClientRect(window, &client);
    // Wine's screen coordinates are those of the X root window.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChildren, reinterpret_cast<LPARAM>(&children));

    std::wstring text, focus;
    bool icon = false;
    std::string childList;
    for (HWND child : children) {
        if (GetParent(child) != window) continue;
        const std::wstring className = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        const int id = GetDlgCtrlID(child);
        const bool visible = IsWindowVisible(child) != FALSE;
        if (_wcsicmp(className.c_str(), L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                icon = icon || (visible && SendMessageW(child, STM_GETICON, 0, 0) != 0);
            } else if (id == 0xFFFF) {
                text = TextOf(child);
            }
        }
        if (child == gui.hwndFocus) focus = TextOf(child);
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        const bool isDefault = _wcsicmp(className.c_str(), L"Button") == 0 && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        char geometry[96];
        std::snprintf(geometry, sizeof geometry, "[%ld, %ld, %ld, %ld]", rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top);
        childList += std::string(childList.empty() ? "" : ", ") + "{\"class\": " + Json(className) +
                     ", \"id\": " + std::to_string(id) + ", \"caption\": " + Json(TextOf(child)) +
                     ", \"rect\": " + geometry + ", \"default\": " + (isDefault ? "true" : "false") +
                     ", \"visible\": " + (visible ? "true" : "false") + "}";
    }

    std::printf("{\"hwnd\": %s, \"pid\": %lu, \"class\": %s, \"title\": %s, \"visible\": %s, \"enabled\": %s, "
                "\"owner\": %s, \"client\": [%ld, %ld], \"origin\": [%ld, %ld], \"dpi\": %u, \"text\": %s, \"icon\": "
                "%s, \"focus\": %s, "
                "\"children\": [%s]}\n",
                Handle(window).c_str(), pid, Json(ClassOf(window)).c_str(), Json(TextOf(window)).c_str(),
                IsWindowVisible(window) ? "true" : "false", IsWindowEnabled(window) ? "true" : "false",
                Handle(GetWindow(window, GW_OWNER)).c_str(), client.right, client.bottom, origin.x, origin.y,
                GetDpiForWindow(window), Json(text).c_str(), icon ? "true" : "false", Json(focus).c_str(),
                childList.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_report.exe <image file name>\n");
        return 2;
    }
    Search search{argv[1], {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.windows) Report(window);
    std::fflush(stdout);
    return 0;
}
