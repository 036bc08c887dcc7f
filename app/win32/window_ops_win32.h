// The window operations for the Win32 code, which has <windows.h> included: that header names
// the operation MessageBox as a macro for MessageBoxW, which would rename it here but not in the
// logic. The Win32 code calls MessageBoxW by its own name.
#pragma once

#include <windows.h>
#undef MessageBox

#include "dialog/window_ops.h"
