// TamrekOndrel.exe: the main window, run until it ends.
#include <windows.h>

#include "app/win32/main_dialog.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Win32MainDialog dialog;
    return dialog.DoModal() == -1 ? 1 : 0;
}
