#include "AppInfo.h"
#include "Program.h"
#include "UnexpectedErrorText.h"
#include "Utf8Text.h"

#include "Form1.h"
#include "WideText.h"
#include "Win32MessageBoxes.h"

#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <string>
#include <system_error>

namespace {

// Shows Form1 and runs the message loop until the window is closed; nothing
// of the program's own runs, and the library is not loaded, until a button is
// pressed. The program has no command line: its arguments are not read.
int Run(HINSTANCE instance, int showCommand) {
    // Neither the library nor anything that the program or Windows loads
    // later is looked for in the current directory or on PATH.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    kestrune::win32::Win32MessageBoxes boxes(
        kestrune::win32::WideText(kestrune::TextFromUtf8(kestrune::appinfo::kName)));
    // After an unexpected error: leave the message loop with the status,
    // which wWinMain returns.
    kestrune::Program program(boxes, [](int status) { PostQuitMessage(status); });
    kestrune::win32::Form1 form(instance, program.presses());
    boxes.SetOwner(form.Window());
    form.Show(showCommand);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // 0 once the window is closed; the status that the dispatch gave.
    return static_cast<int>(message.wParam);
}

// Why the window could not be made, in words for the user: the system's
// message for a failed Win32 call, else what UnexpectedErrorText says.
kestrune::Text StartFailure(const kestrune::Text& name) {
    const std::exception_ptr error = std::current_exception();
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& failed) {
        return name + u" cannot start: " + kestrune::TextFromUtf8(failed.code().message());
    } catch (...) {
        return kestrune::UnexpectedErrorText(error);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    try {
        return Run(instance, showCommand);
    } catch (...) {
        // The window could not be made (no desktop to show it on, no memory):
        // one box under the program's name, if the system can still show one.
        try {
            const kestrune::Text name = kestrune::TextFromUtf8(kestrune::appinfo::kName);
            const kestrune::Text text = StartFailure(name);
            MessageBoxW(nullptr, kestrune::win32::WideText(text).c_str(), kestrune::win32::WideText(name).c_str(),
                        MB_ICONERROR);
        } catch (...) {}
        return kestrune::kUnexpectedErrorStatus;
    }
}
