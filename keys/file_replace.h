// Replacing a whole file so that a reader sees either the old or the new contents, never a part.
#pragma once

#include <filesystem>
#include <string_view>

// Who may read and write the new file off Windows.
enum class FileAccess {
    kAsBefore,   // an existing file's permissions carry over; a new file gets the umask's
    kOwnerOnly,  // readable and writable by its owner only (0600), whatever was there before
};

// Writes bytes to a temporary file in the file's own folder, syncs it and renames it over the
// file (rename on POSIX, MoveFileExW on Windows). False, with the old file untouched, when any
// step fails.
bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes,
                      FileAccess access = FileAccess::kAsBefore);
