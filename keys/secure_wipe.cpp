/*
 * Zeroes a buffer through a platform call that the compiler cannot drop; a null or empty buffer is
 * skipped.
 */
#include "keys/secure_wipe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <string.h>
#endif

void SecureWipe(void* bytes, size_t count) {
    if (bytes == nullptr || count == 0) return;
#ifdef _WIN32
    SecureZeroMemory(bytes, count);
#else
    explicit_bzero(bytes, count);
#endif
}
