#include "seeds/seed_text_check.h"

#include <cstdint>

namespace {

int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '2' && c <= '7') return c - '2' + 26;
    return -1;
}

}  // namespace

SeedTextVerdict CheckSeedText(std::string_view text) {
    const size_t padding = text.find('=');
    const std::string_view digits = text.substr(0, padding);
    if (padding != std::string_view::npos &&
        text.find_first_not_of('=', padding) != std::string_view::npos)
        return SeedTextVerdict::kNotBase32;

    // Follows the bits as a canonical decoder does: every 8 make a byte, and what is left at the
    // end must be zero.
    uint32_t pending = 0;
    int pendingBits = 0;
    bool anyBit = false;
    for (char c : digits) {
        const int digit = DigitValue(c);
        if (digit < 0) return SeedTextVerdict::kNotBase32;
        anyBit = anyBit || digit != 0;
        pending = ((pending << 5) | uint32_t(digit)) & 0xFFF;
        pendingBits += 5;
        if (pendingBits >= 8) pendingBits -= 8;
    }
    if ((pending & ((1u << pendingBits) - 1)) != 0) return SeedTextVerdict::kNotBase32;
    return anyBit ? SeedTextVerdict::kOk : SeedTextVerdict::kNoBytes;
}
