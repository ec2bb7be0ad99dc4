#include "Form1.h"

#include "Twips.h"

#include "KestruneResources.h"

#include <stdexcept>
#include <system_error>

namespace kestrune::win32 {

namespace {

constexpr wchar_t kClassName[] = L"KestruneForm1";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW; // resizable, with a caption bar
constexpr DWORD kExtendedStyle = 0;

// Client area and buttons, in twips.
constexpr int kClientWidth = 4680, kClientHeight = 3195;
struct ButtonPlace {
    int id, left, top, width, height;
    const wchar_t* caption;
};
constexpr int kBytesId = 101, kHexId = 102;
constexpr ButtonPlace kBytesButton{kBytesId, 1320, 780, 2115, 615, L"Do `Bytes' Test"};
constexpr ButtonPlace kHexButton{kHexId, 1320, 1620, 2115, 615, L"Do `Hex' Test"};

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, kClassName, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(KESTRUNE_ICON_ID), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(KESTRUNE_ICON_ID), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) Fail("RegisterClassExW");
}

HWND CreateButton(HWND parent, HINSTANCE instance, const ButtonPlace& place) {
    // BS_NOTIFY: the window learns when a button gains the focus, so that the
    // default-button look can follow it. Such a button reports the second
    // click of a double click as BN_DOUBLECLICKED instead of BN_CLICKED.
    HWND button =
        CreateWindowExW(0, L"BUTTON", place.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0,
                        0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), instance, nullptr);
    if (!button) Fail("CreateWindowExW(BUTTON)");
    return button;
}

void Place(HWND button, const ButtonPlace& place, UINT dpi) {
    SetWindowPos(button, nullptr, twips::ToPixels(place.left, dpi), twips::ToPixels(place.top, dpi),
                 twips::ToPixels(place.width, dpi), twips::ToPixels(place.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

Form1::Form1(HINSTANCE instance, ClickHandlers& handlers, ClickDispatch dispatch)
    : handlers_(handlers), dispatch_(std::move(dispatch)) {
    RegisterClassOnce(instance, &Form1::WindowProcedure);
    // No position or size of its own: the system places the window, and its
    // size is set below once its DPI is known.
    window_ = CreateWindowExW(kExtendedStyle, kClassName, L"Form1", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!window_) Fail("CreateWindowExW(Form1)");
    // Created in tab order: cmdDoBytesTest first, cmdDoHexTest second.
    cmdDoBytesTest_ = CreateButton(window_, instance, kBytesButton);
    cmdDoHexTest_ = CreateButton(window_, instance, kHexButton);
    focused_ = cmdDoBytesTest_;
    SizeClientArea();
    LayOut();
}

Form1::~Form1() {
    if (window_) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
}

void Form1::Show(int showCommand) {
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    SetFocus(cmdDoBytesTest_);
}

void Form1::SizeClientArea() {
    const UINT dpi = GetDpiForWindow(window_);
    RECT frame{0, 0, twips::ToPixels(kClientWidth, dpi), twips::ToPixels(kClientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::LayOut() {
    const UINT dpi = GetDpiForWindow(window_);
    Place(cmdDoBytesTest_, kBytesButton, dpi);
    Place(cmdDoHexTest_, kHexButton, dpi);

    // The system's message font at this DPI, not the old System font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return;
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (!font) return;
    for (HWND button : {cmdDoBytesTest_, cmdDoHexTest_})
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_) DeleteObject(font_);
    font_ = font;
}

bool Form1::PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.hwnd != cmdDoBytesTest_ && msg.hwnd != cmdDoHexTest_)) return false;
    switch (msg.wParam) {
    case VK_TAB: {
        const bool backwards = GetKeyState(VK_SHIFT) < 0;
        if (HWND next = GetNextDlgTabItem(window_, msg.hwnd, backwards)) SetFocus(next);
        return true;
    }
    case VK_RETURN: Press(GetDlgCtrlID(msg.hwnd)); return true;
    default: return false;
    }
}

void Form1::Press(int id) {
    // Exactly one handler per press; the handler discards its procedure's result.
    if (id == kBytesId) dispatch_.run([this] { handlers_.cmdDoBytesTest_Click(); });
    if (id == kHexId) dispatch_.run([this] { handlers_.cmdDoHexTest_Click(); });
}

void Form1::FollowFocus(HWND button) {
    focused_ = button;
    for (HWND each : {cmdDoBytesTest_, cmdDoHexTest_})
        SendMessageW(each, BM_SETSTYLE, each == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window_ = window;
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form ? form->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED) Press(LOWORD(wParam));
        if (HIWORD(wParam) == BN_SETFOCUS) FollowFocus(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SETFOCUS:
        // Back from a message box or another window: the button that had the
        // focus has it again.
        if (focused_) SetFocus(focused_);
        return 0;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        LayOut();
        return 0;
    }
    case WM_DESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace kestrune::win32
