// Overwriting secrets (seeds, keys) once they are used, so that they do not linger in memory
// that is freed or reused. The stores are made so that the compiler cannot drop them as dead.
#pragma once

#include <cstddef>
#include <string>

void SecureWipe(void* bytes, size_t count);

// Overwrites a text's characters, then empties it.
template <typename Char>
void SecureWipe(std::basic_string<Char>& text) {
    SecureWipe(text.data(), text.size() * sizeof(Char));
    text.clear();
}
