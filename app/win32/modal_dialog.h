// A modal dialog built from its template in res/ (the about box, the key dialog). Escape and the
// close box end it as cancelled without asking the logic; every other command (its buttons,
// IDOK for the Enter key) goes to the logic, which ends it through EndDialog. Without logic,
// IDOK ends it as well.
#pragma once

#include <windows.h>

#include "app/win32/window_ops_u16.h"

// IDOK or IDCANCEL; IDCANCEL when there is no such template or the dialog cannot be created.
int RunTemplateDialog(HWND owner, int templateId, ondrel_u16::DialogLogic* logic);

// A system-modal message box without owner, captioned "Tamrek Ondrel", with an OK button, on
// the calling thread.
void ShowSystemModalMessage(const std::u16string& text);
