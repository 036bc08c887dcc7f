// Helpers shared by the seed tests: a clean seed state and files in a scratch folder.
#pragma once

#include <map>
#include <string>

#include "tests/support/test_files.h"

using SeedMap = std::map<std::u16string, std::u16string>;

// Start-up state of the seed sources: empty map, no source, no library.
void ResetSeedState();

class ScratchFolder {
  public:
    // Writes the bytes to name inside the folder and returns the full path.
    std::u16string Write(const std::u16string& name, const std::string& bytes) const;
    // Copies a file into the folder under name and returns the full path.
    std::u16string Copy(const std::u16string& from, const std::u16string& name) const;
    std::u16string Path(const std::u16string& name) const { return dir_.filePath(name); }

  private:
    // No dots in the folder's path, so that only the file names decide the extensions.
    TempFolder dir_;
};
