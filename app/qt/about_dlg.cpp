/*
 * Runs the about box from its template modally, without dialog logic.
 */
#include "app/qt/about_dlg.h"

#include "app/qt/modal_dialog.h"
#include "res/resource.h"

int CAboutDlg::DoModal() {
    return RunTemplateDialog(IDD_ABOUTBOX, nullptr, icon_, owner_);
}
