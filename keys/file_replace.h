// Replacing a whole file so that a reader sees either the old or the new contents, never a part.
#pragma once

#include <filesystem>
#include <string_view>

// Writes bytes to a temporary file in the file's own folder, syncs it and renames it over the
// file (rename on POSIX, MoveFileExW on Windows). An existing file's permissions carry over; a new
// file gets the usual ones for the user's umask. False, with the old file untouched, when any step
// fails.
bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes);
