#include "app/qt/kestrune_app.h"

#include "app/qt/app_icon.h"
#include "app/qt/dialog_units.h"
#include "app/qt/kestrune_dlg.h"
#include "res/resource.h"
#include "res/templates.h"

CKestruneApp::CKestruneApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The title of the application message box.
    setApplicationName(QStringLiteral("TamrekOndrel"));
    // The desktop entry of the installed program, for the task bar's name and icon under Wayland.
    setDesktopFileName(QStringLiteral("example.tamrek.ondrel"));
    // Every window of the program, the message boxes and menus included, shows the application
    // icon and the main window's font.
    setWindowIcon(LoadAppIcon());
    if (const DialogTemplate* main = FindDialogTemplate(IDD_KESTRUNE_DIALOG))
        setFont(DialogFont(main->fontFamily, main->pointSize));
}

bool CKestruneApp::InitInstance() {
    // Qt registers its widget classes itself and needs no control container for the caption
    // labels, which are ordinary labels here.
    {
        CKestruneDlg dialog;
        dialog.DoModal();
    }
    return false;
}
