// The Qt-free part of the INI writer: which values it writes at all, and on Windows the
// system's own writer.
#pragma once

#include <string_view>

// Whether key=value can go into [section] as one line under one header: both names hold more
// than white space and no brackets, "=" or line ends; the value holds no line ends.
bool IsWritableIniValue(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value);

#ifdef _WIN32
// Sets the value with WritePrivateProfileStringW, which creates the file when missing, replaces
// that one value and keeps everything else. False when the value is not writable (see above) or
// the system did not write it.
bool WritePrivateIniValue(std::u16string_view path, std::u16string_view section,
                          std::u16string_view key, std::u16string_view value);
#endif
