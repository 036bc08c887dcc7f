// A dialog template of res/ as the dialog manager takes it: a DLGTEMPLATEEX in memory, in
// dialog units of the template's font, with the controls' window classes and styles.
#pragma once

#include <windows.h>

#include <vector>

#include "res/templates.h"

// The window class, style and extended style that a control of the template is created with.
struct Win32ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};
Win32ControlClass Win32ClassOf(const ControlTemplate& control);

// The dialog's own style; visible only once shown, so that its menu bar can be fitted first.
DWORD Win32DialogStyle(const DialogTemplate& dialog);

// The template's bytes, DWORD-aligned as DialogBoxIndirectParamW and CreateDialogIndirectParamW
// want them. Icons name icon resource iconId of the module the dialog is created with. The menu
// is not part of it: a template names menus by resource, ours are data (see AttachMenu).
std::vector<DWORD> BuildDialogTemplate(const DialogTemplate& dialog, int iconId);
