// The customer key read back from the key dialog's INI file. The window only writes that file;
// the command line takes its key from it when asked to.
#pragma once

#include <string>

// Reads CUSTOMER_KEY in section CONFIG of the file at path (names compare as the INI writer
// compares them) and deciphers it under the storage key (SetStorageKey first) into key, 32
// upper-case hex digits. False with a message naming the file when it cannot be read or holds no
// such value of 32 hex digits.
bool ReadCustomerKeyFile(const std::u16string& path, std::u16string& key, std::string& error);
