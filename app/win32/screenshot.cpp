// Draws the Win32 main window as it opens into a PNG file, for the documentation:
//   ondrel_win32_screenshot FILE
// The window gets what start-up gives it (Seal hidden, the log list's columns, a proposed CSV
// file name, the UTC time, a reader), without the logic behind it.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "app/win32/wide_text.h"
#include "app/win32/win32_window.h"
#include "res/resource.h"

namespace {

bool FindPngEncoder(CLSID* encoder) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::string buffer(size, '\0');
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            *encoder = codecs[i].Clsid;
            return true;
        }
    return false;
}

// The window, frame and all, as it stands on the screen.
bool SaveWindow(HWND window, const std::u16string& path) {
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL printed = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    bool saved = false;
    CLSID png;
    if (printed && FindPngEncoder(&png)) {
        Gdiplus::Bitmap image(bitmap, nullptr);
        saved = image.Save(AsWide(path), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return saved;
}

void PumpFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    MSG message;
    while (GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ondrel_win32_screenshot FILE\n");
        return 2;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
    int status = 1;
    {
        Win32Window window;
        if (window.Create()) {
            window.Hide(IDC_SEAL);
            window.SetText(IDC_CSV_NAME, u"48213.csv");
            window.SetText(IDC_UTC_TIME, u"2026/12/12/21/30/00");
            window.ListInsertColumn(IDC_LOG_LIST, 0, u"Serial Number", 280);
            window.ListInsertColumn(IDC_LOG_LIST, 1, u"State", 180);
            window.ComboInsert(IDC_READERS, 0, u"ACS ACR122U PICC Interface 00 00");
            window.Show();
            SetCursorPos(0, 0);  // no hover on the picture
            PumpFor(1000);       // painted
            if (SaveWindow(window.Handle(), FromWide(argv[1], wcslen(argv[1])))) status = 0;
            window.Destroy();
        }
    }
    Gdiplus::GdiplusShutdown(token);
    if (status != 0) std::fprintf(stderr, "ondrel_win32_screenshot: no picture\n");
    return status;
}
