// The semantic checks of the fuzz targets: a check that fails aborts, so that libFuzzer keeps
// the input that broke it as a crash.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : FuzzCheckFailed(#condition, __FILE__, __LINE__))

// memcmp for counts that may be 0 with null pointers (an empty vector's data()).
inline bool Same(const void* a, const void* b, size_t count) {
    return count == 0 || __builtin_memcmp(a, b, count) == 0;
}
