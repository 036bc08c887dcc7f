// The seed typed into the seed field: how it is cleaned up and when it is refused.
#pragma once

#include <string>

// The largest seed a token takes, in bytes.
inline constexpr int kMaxSeedBytes = 96;
// The fewest characters a typed seed has.
inline constexpr int kMinTypedSeedLength = 16;

enum class TypedSeedVerdict { kOk, kTooShort, kNotBase32, kTooLong };

// Blanks removed, lower-case letters upper-cased and trailing "=" padding dropped: authenticator
// secrets are often shown that way, and the decoder would otherwise end at the first such group.
std::u16string NormaliseTypedSeed(const std::u16string& field);

// The verdict on a normalised seed: at least 16 characters, only the base32 alphabet with no bits
// set beyond the last whole byte, at least one byte and at most 96 bytes once decoded.
TypedSeedVerdict CheckTypedSeed(const std::u16string& normalised);

// The message that refuses a seed with this verdict (empty for kOk).
std::u16string TypedSeedMessage(TypedSeedVerdict verdict);

// The seed as upper-case hex text, decoded exactly as a seed file's seed field is.
std::u16string TypedSeedHex(const std::u16string& normalised);
