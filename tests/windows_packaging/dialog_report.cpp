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

#include "WindowsOfImage.h"

namespace {

using namespace kestrune::testing;

void Report(HWND window) {
    std::string list;
    for (HWND control : ControlsOf(window)) {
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
    for (HWND window : WindowsOfImage(argv[1])) Report(window);
    return 0;
}
