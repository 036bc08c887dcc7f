/*
 * Finds the folder of the running executable, or a test's override of it, and chooses from it the
 * folder for the INI file. The override is a string guarded by a mutex, so OverrideProgramFolder
 * and ProgramFolderText may run on different threads. IniFileFolder builds on ProgramFolderText.
 * Off Windows it falls back to the user's configuration folder when the program's folder is empty
 * or cannot be written.
 */
#include "keys/program_folder.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "dialog/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

std::mutex g_overrideMutex;
std::u16string g_overrideFolder;

std::u16string ExecutableFolder() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        // A returned length equal to the buffer size means the path was truncated, so only a
        // strictly smaller length is kept; a zero return means failure and yields an empty folder.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut off: ask again with more room
    }
    return TextFromPath(std::filesystem::path(path).parent_path());
#else
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return {};
    return TextFromPath(exe.parent_path());
#endif
}

#ifndef _WIN32
// The user's configuration folder as the XDG base directories name it.
std::u16string UserConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && *configHome != '\0') return Utf8ToUtf16(configHome);
    const char* home = std::getenv("HOME");
    const std::string base = home != nullptr && *home != '\0' ? home : "/";
    return Utf8ToUtf16(base == "/" ? "/.config" : base + "/.config");
}
#endif

}  // namespace

std::u16string ProgramFolderText() {
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        // An empty string means no override is set, which is why passing an empty folder to
        // OverrideProgramFolder brings back the real one.
        if (!g_overrideFolder.empty()) return g_overrideFolder;
    }
    return ExecutableFolder();
}

std::u16string IniFileFolder() {
    const std::u16string own = ProgramFolderText();
#ifdef _WIN32
    return own;
#else
    if (!own.empty() && access(Utf16ToUtf8(own).c_str(), W_OK) == 0) return own;
    return UserConfigFolder() + u"/TamrekOndrel";
#endif
}

void OverrideProgramFolder(const std::u16string& folder) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overrideFolder = folder;
}
