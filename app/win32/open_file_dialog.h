// The open-file dialog of the Win32 window, with the logic's MFC-style filter.
#pragma once

#include <windows.h>

#include <string>

// "Txt Files (*.txt)|*.txt|All Files (*.*)|*.*||" as OPENFILENAMEW wants it: the same pairs,
// each field ending in a zero and the list in two. The list ends at the first empty field; a
// trailing description without patterns is dropped.
std::u16string ConvertFileFilter(const std::u16string& pipeFilter);

// The one path that a multi-selection dialog's buffer names: the path itself for one file, the
// folder joined with the first name for several.
std::u16string FirstSelectedPath(const std::u16string& buffer);

// Shows the dialog (several files may be chosen, the first filter entry preselected); empty
// text when cancelled.
std::u16string ShowOpenFileDialog(HWND owner, const std::u16string& pipeFilter);
