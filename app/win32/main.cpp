#include "AppInfo.h"
#include "BuiltInSettings.h"
#include "ClickDispatch.h"
#include "RoundTripHandlers.h"
#include "TqVelmoraBinding.h"
#include "Utf8Text.h"

#include "Form1.h"
#include "Win32MessageBoxes.h"

#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <string>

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

    const std::string name = kestrune::appinfo::kName;
    kestrune::win32::Win32MessageBoxes boxes(std::wstring(name.begin(), name.end()));
    kestrune::TqVelmoraBinding library;
    kestrune::BuiltInSettings settings;
    kestrune::RoundTripContext context{library, settings, boxes};
    kestrune::RoundTripHandlers handlers(context);
    kestrune::win32::Form1 form(instance, handlers, kestrune::ClickDispatch(boxes));
    boxes.SetOwner(form.Window());
    form.Show(showCommand);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // 0 once the window is closed; the status that TerminateApplication gave.
    return static_cast<int>(message.wParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    try {
        return Run(instance, showCommand);
    } catch (const std::exception& error) {
        // The window could not be made (no desktop to show it on, no memory):
        // one box under the program's name, if the system can still show one.
        const kestrune::Text name = kestrune::TextFromUtf8(kestrune::appinfo::kName);
        const kestrune::Text text = name + u" cannot start: " + kestrune::TextFromUtf8(error.what());
        MessageBoxW(nullptr, std::wstring(text.begin(), text.end()).c_str(),
                    std::wstring(name.begin(), name.end()).c_str(), MB_ICONERROR);
        return kestrune::kUnexpectedErrorStatus;
    }
}
