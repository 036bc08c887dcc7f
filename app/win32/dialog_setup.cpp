/*
 * Gives dialogs built from res/ templates what the template cannot carry. DialogExtras::SetUp
 * walks the template's controls once, creating the caption font and brush and the shared tooltip
 * window only when the first control needing them appears. It also keeps the template pointer and
 * dialog handle so that CaptionColours and UpdateTooltip can answer later messages. The destructor
 * frees the font and brush. The free functions attach the data-built menu bar and resize the
 * window around it, add the about item to the system menu and set the icons.
 */
#include "app/win32/dialog_setup.h"

#include <commctrl.h>

#include <cmath>

#include "app/win32/wide_text.h"
#include "res/resource.h"

namespace {

// Unpacks 0xRRGGBB into a COLORREF, which keeps red in its low byte; for example 0x336699 becomes
// RGB(0x33, 0x66, 0x99).
COLORREF ColourOf(unsigned rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

HFONT CreateCaptionFont(HWND dialog) {
    HDC dc = GetDC(dialog);
    // Without a device context the font is sized for 96 dpi.
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(dialog, dc);
    // Points become pixels at the vertical dpi, and the negative sign asks for character height
    // rather than cell height; for example 10 pt at 120 dpi gives lround(16.67) = 17, so -17.
    const int height = -static_cast<int>(std::lround(kCaptionLabelStyle.pointSize * dpi / 72.0));
    const std::u16string family = Utf8ToUtf16(kCaptionLabelStyle.family);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, AsWide(family));
}

}  // namespace

DialogExtras::~DialogExtras() {
    // The tooltip belongs to the dialog and has gone with it.
    if (captionFont_) DeleteObject(captionFont_);
    if (captionBrush_) DeleteObject(captionBrush_);
}

void DialogExtras::SetUp(HWND dialog, const DialogTemplate& dialogTemplate) {
    template_ = &dialogTemplate;
    dialog_ = dialog;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        // Controls with kNoId, and any the dialog did not create, are skipped.
        HWND window = control.id == kNoId ? nullptr : GetDlgItem(dialog, control.id);
        if (!window) continue;
        if (control.kind == ControlKind::CaptionLabel) {
            // One font and one brush serve every caption label; if the font cannot be created the
            // label keeps the dialog font but still gets the colours.
            if (!captionFont_) captionFont_ = CreateCaptionFont(dialog);
            if (!captionBrush_)
                captionBrush_ = CreateSolidBrush(ColourOf(kCaptionLabelStyle.backRgb));
            if (captionFont_) SendMessageW(window, WM_SETFONT, WPARAM(captionFont_), FALSE);
        } else if (control.kind == ControlKind::Edit && control.maxLength > 0) {
            // EM_LIMITTEXT caps how many characters can be typed; a maxLength of zero or less
            // keeps the edit's default limit.
            SendMessageW(window, EM_LIMITTEXT, control.maxLength, 0);
        } else if (control.kind == ControlKind::ListView) {
            SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                         LVS_EX_FULLROWSELECT);
        } else if (control.kind == ControlKind::Label && (control.style & kEndEllipsis)) {
            // A single tooltip window, owned by the dialog, serves every ellipsis label; if it
            // cannot be created those labels simply get no tips.
            if (!tooltip_)
                tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                                           nullptr, GetModuleHandleW(nullptr), nullptr);
            if (!tooltip_) continue;
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            // TTF_IDISHWND makes uId the label's own handle, and TTF_SUBCLASS lets the tooltip
            // watch the label's mouse messages itself; the text stays empty until UpdateTooltip
            // sets it.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = dialog;
            tool.uId = reinterpret_cast<UINT_PTR>(window);
            tool.lpszText = const_cast<wchar_t*>(L"");
            SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
}

HBRUSH DialogExtras::CaptionColours(HWND control, HDC dc) const {
    // Null before SetUp or when the template has no caption label, leaving the default colouring
    // to the dialog manager.
    if (!template_ || !captionBrush_) return nullptr;
    const int id = GetDlgCtrlID(control);
    for (const ControlTemplate& caption : template_->controls) {
        // The match is by control id, so only caption labels get the text and background colours.
        if (caption.kind != ControlKind::CaptionLabel || caption.id != id) continue;
        SetTextColor(dc, ColourOf(kCaptionLabelStyle.textRgb));
        SetBkColor(dc, ColourOf(kCaptionLabelStyle.backRgb));
        return captionBrush_;
    }
    return nullptr;
}

void DialogExtras::UpdateTooltip(HWND control, const std::u16string& text) {
    // Nothing happens when no ellipsis label was set up; the dialog and uId must match the pair
    // registered in SetUp.
    if (!tooltip_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(AsWide(text));
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void AttachMenu(HWND dialog, const DialogTemplate& dialogTemplate) {
    // A menuId of zero, or one FindMenu does not know, leaves the dialog without a menu bar.
    const MenuTemplate* menu = dialogTemplate.menuId ? FindMenu(dialogTemplate.menuId) : nullptr;
    if (!menu) return;
    HMENU bar = CreateMenu();
    if (!bar) return;
    for (const MenuPopupTemplate& popup : menu->popups) {
        HMENU items = CreatePopupMenu();
        // A popup that cannot be created is left out while the others are still attached.
        if (!items) continue;
        for (const MenuItemTemplate& item : popup.items)
            AppendMenuW(items, MF_STRING, static_cast<UINT_PTR>(item.command),
                        AsWide(Utf8ToUtf16(item.text)));
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items),
                    AsWide(Utf8ToUtf16(popup.text)));
    }
    // When SetMenu fails no window owns the bar, so it is destroyed here.
    if (!SetMenu(dialog, bar)) {
        DestroyMenu(bar);
        return;
    }
    // The template's size is the client area: the window grows by the menu bar.
    RECT client{0, 0, dialogTemplate.width, dialogTemplate.height};
    // Converts the template's dialog units into pixels for this dialog's font.
    MapDialogRect(dialog, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    // TRUE accounts for a single-line menu bar in the outer size.
    AdjustWindowRectEx(&client, style, TRUE, exStyle);
    SetWindowPos(dialog, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps needs more room than AdjustWindowRectEx knows of.
    RECT actual;
    GetClientRect(dialog, &actual);
    RECT wanted{0, 0, dialogTemplate.width, dialogTemplate.height};
    MapDialogRect(dialog, &wanted);
    // For example, if the template height maps to 325 px but the client area is only 306 px after
    // the bar wrapped, the window grows by 19 px.
    const int missing = wanted.bottom - actual.bottom;
    if (missing > 0) {
        RECT window;
        GetWindowRect(dialog, &window);
        SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left,
                     window.bottom - window.top + missing,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void AppendAboutItem(HWND dialog) {
    const std::u16string text = Utf8ToUtf16(LoadResString(IDS_ABOUTBOX));
    // An empty or missing string adds neither the separator nor the item.
    if (text.empty()) return;
    HMENU system = GetSystemMenu(dialog, FALSE);
    if (!system) return;
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, IDM_ABOUTBOX, AsWide(text));
}

void SetWindowIcons(HWND dialog) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    // Shared icons: the system frees them with the module, not with the window.
    auto load = [&](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                             GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                             LR_SHARED));
    };
    if (HICON big = load(SM_CXICON, SM_CYICON))
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = load(SM_CXSMICON, SM_CYSMICON))
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}
