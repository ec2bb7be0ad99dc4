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
#include <string>
#include <vector>

#include "WindowsOfImage.h"

namespace {

using namespace kestrune::testing;

std::string Handle(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "\"0x%llx\"", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return text;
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
    const std::vector<HWND> children = ControlsOf(window);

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
    for (HWND window : WindowsOfImage(argv[1])) Report(window);
    std::fflush(stdout);
    return 0;
}
