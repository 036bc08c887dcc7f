// Loading the token-operations library and resolving its five entry points (no Qt).
#pragma once

#include "token/token_api.h"

// Loads Brasmid.dll (Windows) or libBrasmid.so: the program's own folder first, then the
// system's library search. Null when it cannot be loaded.
void* LoadTokenLibrary();

// Clears api, then resolves the entry points by name; a missing export stays null.
void ResolveTokenApi(void* library, TokenApi& api);

// Clears g_tokenApi, then unloads the library and sets the handle to null; harmless with null.
void UnloadTokenLibrary(void*& library);
