// Whether a seed's base32 text is what it looks like, before it is decoded.
#pragma once

#include <string_view>

enum class SeedTextVerdict {
    kOk,
    // A character outside the alphabet (other than "=" padding at the end), which would end the
    // seed there, or bits set in the last character beyond the last whole byte, which would
    // decode to one byte more than other base32 decoders make of the text.
    kNotBase32,
    // Decodes to no byte at all: empty, or "A" (zero) digits only.
    kNoBytes,
};

SeedTextVerdict CheckSeedText(std::string_view text);
