// Writes one value of an INI file the way WritePrivateProfileStringW does; never reads values back.
#pragma once

#include <string>

// Sets key=value in [section] of the file at path: creates the file when missing, replaces the
// first such key of the first such section in place (names compare without regard to case and
// surrounding blanks), adds the key at the end of the section or the section at the end of the
// file when missing, and keeps every other line, its bytes and its order. The file is replaced
// as a whole, so a failed write leaves the old one. Off Windows the file is made readable and
// writable by its owner only. Returns false when nothing was written.
bool WriteIniValue(const std::u16string& path, const std::u16string& section,
                   const std::u16string& key, const std::u16string& value);
