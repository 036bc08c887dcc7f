#include "seeds/typed_seed.h"

#include <string>

#include "dialog/text.h"
#include "seeds/seed_source.h"
#include "seeds/seed_text_check.h"

std::u16string NormaliseTypedSeed(const std::u16string& field) {
    // Only ASCII letters change case: anything else stays, to be refused as it stands.
    std::u16string text = AsciiUpper(WithoutChar(field, u' '));
    while (!text.empty() && text.back() == u'=') text.pop_back();
    return text;
}

std::u16string TypedSeedHex(const std::u16string& normalised) {
    return SeedTextToHex(Utf16ToLatin1(normalised).c_str());
}

TypedSeedVerdict CheckTypedSeed(const std::u16string& normalised) {
    if (normalised.size() < size_t(kMinTypedSeedLength)) return TypedSeedVerdict::kTooShort;
    // Anything beyond Latin-1 becomes "?", which lies outside the alphabet as well.
    const std::string text = Utf16ToLatin1(normalised);
    const SeedTextVerdict verdict = CheckSeedText(text);
    if (verdict == SeedTextVerdict::kNotBase32) return TypedSeedVerdict::kNotBase32;
    // 154 characters carry 96 bytes: a longer text is a longer secret, even where the decoder
    // would drop its zero bytes at the end; a shorter one may still carry bits beyond them.
    constexpr size_t kLongestText = (kMaxSeedBytes * 8 + 4) / 5;
    if (normalised.size() > kLongestText ||
        int(TypedSeedHex(normalised).size() / 2) > kMaxSeedBytes)
        return TypedSeedVerdict::kTooLong;
    // Sixteen "A"s are sixteen characters but not one byte of seed.
    if (verdict == SeedTextVerdict::kNoBytes) return TypedSeedVerdict::kTooShort;
    return TypedSeedVerdict::kOk;
}

std::u16string TypedSeedMessage(TypedSeedVerdict verdict) {
    switch (verdict) {
        case TypedSeedVerdict::kTooShort:
            return u"Seed too short";
        case TypedSeedVerdict::kNotBase32:
            return u"Seed is not valid base32";
        case TypedSeedVerdict::kTooLong:
            return u"Seed too long";
        case TypedSeedVerdict::kOk:
            break;
    }
    return {};
}
