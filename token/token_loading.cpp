/*
 * Loads the token library from the program's own folder or else through the system's search, fills
 * a table of its entry points by name, and unloads it again. The shared g_tokenApi is cleared
 * before the handle is released, so no entry point from an unloaded library stays callable through
 * it.
 */
#include "token/token_loading.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <string>

#include "token/library_search.h"

TokenApi g_tokenApi = {};

const char* TokenLibraryFileName() {
#ifdef _WIN32
    return "Brasmid.dll";
#else
    return "libBrasmid.so";
#endif
}

std::string ProgramFolder() {
#ifdef _WIN32
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, n);
    size_t slash = text.find_last_of("\\/");
#else
    char path[4096] = {};
    // readlink writes no terminating zero and returns -1 on failure, so the length is passed
    // explicitly and a failure gives empty text.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    size_t slash = text.rfind('/');
#endif
    // Example: /opt/app/tool gives /opt/app. A path with no separator, or a failed lookup, gives
    // an empty folder, and LoadLibraryFrom then goes straight to the system's search.
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

void* LoadLibraryFrom(const std::string& folder, const char* fileName) {
#ifdef _WIN32
    // The loader's own order already starts with the program's folder.
    if (!folder.empty()) {
        if (HMODULE own = LoadLibraryA((folder + "\\" + fileName).c_str())) return own;
    }
    return reinterpret_cast<void*>(LoadLibraryA(fileName));
#else
    if (!folder.empty()) {
        // RTLD_NOW binds every symbol at load, so a library with unresolved dependencies fails
        // here and the system's search is tried next.
        if (void* own = dlopen((folder + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL))
            return own;
    }
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
#endif
}

void* LoadTokenLibrary() {
    return LoadLibraryFrom(ProgramFolder(), TokenLibraryFileName());
}

namespace {
template <typename Pointer>
Pointer Resolve(void* library, const char* name) {
#ifdef _WIN32
    // Through void*: GetProcAddress's own function type is not the entry point's.
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    return reinterpret_cast<Pointer>(address);
#else
    return reinterpret_cast<Pointer>(dlsym(library, name));
#endif
}
}  // namespace

void ResolveTokenApi(void* library, TokenApi& api) {
    api = {};
    if (!library) return;
    api.CardReadSnAndTime = Resolve<PFN_CardReadSnAndTime>(library, "CardReadSnAndTime");
    api.CardVerify = Resolve<PFN_CardVerify>(library, "CardVerify");
    api.CardSetTime = Resolve<PFN_CardSetTime>(library, "CardSetTime");
    api.CardBurnSeed = Resolve<PFN_CardBurnSeed>(library, "CardBurnSeed");
    api.CardSeal = Resolve<PFN_CardSeal>(library, "CardSeal");
    api.CardParallelReaders = Resolve<PFN_CardParallelReaders>(library, "CardParallelReaders");
}

void UnloadTokenLibrary(void*& library) {
    // Nothing may call into the library once it is gone.
    g_tokenApi = {};
    if (library) {
#ifdef _WIN32
        FreeLibrary(static_cast<HMODULE>(library));
#else
        dlclose(library);
#endif
    }
    library = nullptr;
}
