/*
 * Resets the global seed state under the seed lock and places test files in a temporary folder.
 * Write and Copy return an empty path on failure, so callers can assert on the result.
 */
#include "tests/seeds/seed_test_support.h"

#include <filesystem>
#include <system_error>

#include "dialog/text.h"
#include "seeds/seed_source.h"

void ResetSeedState() {
    std::lock_guard<std::mutex> lock(g_seedLock);
    g_seedMap.clear();
    g_seedSource = kSeedSourceNone;
    g_hSeedLibrary = nullptr;
    g_pfnGetSeed = nullptr;
}

std::u16string ScratchFolder::Write(const std::u16string& name, const std::string& bytes) const {
    const std::u16string path = dir_.filePath(name);
    return WriteFileBytes(path, bytes) ? path : std::u16string();
}

std::u16string ScratchFolder::Copy(const std::u16string& from, const std::u16string& name) const {
    const std::u16string path = dir_.filePath(name);
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and overwrite_existing lets a
    // repeated Copy under the same name replace the earlier file.
    std::filesystem::copy_file(PathFromText(from), PathFromText(path),
                               std::filesystem::copy_options::overwrite_existing, error);
    return error ? std::u16string() : path;
}
