#include "AppInfo.h"
#include "BuiltInSettings.h"
#include "ClickDispatch.h"
#include "RoundTripHandlers.h"
#include "TqVelmoraBinding.h"

#include "Form1.h"
#include "Win32MessageBoxes.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

// Shows Form1 and runs the message loop until the window is closed; nothing
// of the program's own runs, and the library is not loaded, until a button is
// pressed. The program has no command line: its arguments are not read.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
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

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // 0 once the window is closed; the status that TerminateApplication gave.
    return static_cast<int>(message.wParam);
}
