#include "seeds/library_loader.h"

#include <filesystem>
#include <system_error>

#include "dialog/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

void* LoadLibraryFromPath(const std::u16string& path) {
    if (path.empty()) return nullptr;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(PathFromText(path), error);
    if (error) return nullptr;
#ifdef _WIN32
    // The system's own separators: LoadLibraryW searches for a name it takes for a bare one.
    return reinterpret_cast<void*>(LoadLibraryW(full.lexically_normal().make_preferred().c_str()));
#else
    // A path with a slash is loaded as that very file, never searched for.
    return dlopen(full.lexically_normal().c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void* FindLibraryExport(void* library, const char* name) {
    if (library == nullptr) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}
