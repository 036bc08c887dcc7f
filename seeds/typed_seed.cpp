#include "seeds/typed_seed.h"

#include "dialog/text.h"
#include "seeds/seed_source.h"

namespace {

bool IsBase32Digit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'2' && c <= u'7');
}

}  // namespace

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
    for (char16_t c : normalised)
        if (!IsBase32Digit(c)) return TypedSeedVerdict::kNotBase32;
    // 154 characters carry 96 bytes: a longer text is a longer secret, even where the decoder
    // would drop its zero bytes at the end; a shorter one may still carry bits beyond them.
    constexpr size_t kLongestText = (kMaxSeedBytes * 8 + 4) / 5;
    if (normalised.size() > kLongestText ||
        int(TypedSeedHex(normalised).size() / 2) > kMaxSeedBytes)
        return TypedSeedVerdict::kTooLong;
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
