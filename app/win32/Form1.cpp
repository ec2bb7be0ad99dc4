#include "Form1.h"

#include "Twips.h"
#include "WideText.h"

#include "KestruneResources.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace kestrune::win32 {

namespace {

constexpr wchar_t kClassName[] = L"KestruneForm1";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW; // resizable, with a caption bar
constexpr DWORD kExtendedStyle = 0;

// Buttons are child windows numbered from kFirstButtonId in tab order.
constexpr int kFirstButtonId = 101;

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

HWND CreateButton(HWND parent, HINSTANCE instance, const ButtonDescription& description, int id, bool first) {
    // BS_NOTIFY: the window learns when a button gains the focus, so that the
    // default-button look can follow it. Such a button reports the second
    // click of a double click as BN_DOUBLECLICKED instead of BN_CLICKED.
    // WS_GROUP on the first: the buttons are one group, which the arrow keys
    // go round, as in a dialog box.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY | (first ? WS_GROUP : 0);
    HWND button = CreateWindowExW(0, L"BUTTON", WideText(description.caption).c_str(), style, 0, 0, 0, 0, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!button) Fail("CreateWindowExW(BUTTON)");
    return button;
}

void Place(HWND button, const TwipsRect& place, UINT dpi) {
    SetWindowPos(button, nullptr, twips::ToPixels(place.left, dpi), twips::ToPixels(place.top, dpi),
                 twips::ToPixels(place.width, dpi), twips::ToPixels(place.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

Form1::Form1(HINSTANCE instance, ClickDispatch& presses) : presses_(presses) {
    RegisterClassOnce(instance, &Form1::WindowProcedure);
    // No position or size of its own: the system places the window, and its
    // size is set below once its DPI is known.
    window_ = CreateWindowExW(kExtendedStyle, kClassName, WideText(kForm1.caption).c_str(), kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!window_) Fail("CreateWindowExW(Form1)");
    // Created in tab order.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i] = CreateButton(window_, instance, kForm1.buttons[i], kFirstButtonId + static_cast<int>(i), i == 0);
    focused_ = buttons_.front();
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
    SetFocus(buttons_.front());
}

void Form1::SizeClientArea() {
    const UINT dpi = GetDpiForWindow(window_);
    RECT frame{0, 0, twips::ToPixels(kForm1.clientWidth, dpi), twips::ToPixels(kForm1.clientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::LayOut() {
    const UINT dpi = GetDpiForWindow(window_);
    for (std::size_t i = 0; i < buttons_.size(); ++i) Place(buttons_[i], kForm1.buttons[i].place, dpi);

    // The system's message font at this DPI, not the old System font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return;
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (!font) return;
    for (HWND button : buttons_) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_) DeleteObject(font_);
    font_ = font;
}

bool Form1::IsButton(HWND window) const {
    return std::find(buttons_.begin(), buttons_.end(), window) != buttons_.end();
}

bool Form1::PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !IsButton(msg.hwnd)) return false;
    switch (msg.wParam) {
    case VK_TAB: {
        const bool backwards = GetKeyState(VK_SHIFT) < 0;
        if (HWND next = GetNextDlgTabItem(window_, msg.hwnd, backwards)) SetFocus(next);
        return true;
    }
    // As in a dialog box: round the group of buttons, Up and Left backwards.
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT: {
        const bool backwards = msg.wParam == VK_UP || msg.wParam == VK_LEFT;
        if (HWND next = GetNextDlgGroupItem(window_, msg.hwnd, backwards)) SetFocus(next);
        return true;
    }
    case VK_RETURN: Press(GetDlgCtrlID(msg.hwnd)); return true;
    default: return false;
    }
}

void Form1::Press(int id) {
    const int index = id - kFirstButtonId;
    if (index >= 0 && static_cast<std::size_t>(index) < kForm1.buttons.size())
        presses_.press(kForm1.buttons[static_cast<std::size_t>(index)].button);
}

void Form1::FollowFocus(HWND button) {
    focused_ = button;
    for (HWND each : buttons_) SendMessageW(each, BM_SETSTYLE, each == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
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
