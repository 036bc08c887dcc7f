#include "seeds/typed_seed.h"

#include <QByteArray>
#include <string_view>

#include "seeds/seed_source.h"
#include "seeds/seed_text_check.h"

QString NormaliseTypedSeed(const QString& field) {
    QString text;
    text.reserve(field.size());
    for (QChar c : field) {
        if (c == QLatin1Char(' ')) continue;
        // Only ASCII letters change case: anything else stays, to be refused as it stands.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
        text.append(c);
    }
    while (text.endsWith(QLatin1Char('='))) text.chop(1);
    return text;
}

std::u16string TypedSeedHex(const QString& normalised) {
    return SeedTextToHex(normalised.toLatin1().constData());
}

TypedSeedVerdict CheckTypedSeed(const QString& normalised) {
    if (normalised.size() < kMinTypedSeedLength) return TypedSeedVerdict::kTooShort;
    // Anything beyond Latin-1 becomes "?", which lies outside the alphabet as well.
    const QByteArray text = normalised.toLatin1();
    const SeedTextVerdict verdict = CheckSeedText(std::string_view(text.constData(), text.size()));
    if (verdict == SeedTextVerdict::kNotBase32) return TypedSeedVerdict::kNotBase32;
    // 154 characters carry 96 bytes: a longer text is a longer secret, even where the decoder
    // would drop its zero bytes at the end; a shorter one may still carry bits beyond them.
    constexpr qsizetype kLongestText = (kMaxSeedBytes * 8 + 4) / 5;
    if (normalised.size() > kLongestText ||
        int(TypedSeedHex(normalised).size() / 2) > kMaxSeedBytes)
        return TypedSeedVerdict::kTooLong;
    // Sixteen "A"s are sixteen characters but not one byte of seed.
    if (verdict == SeedTextVerdict::kNoBytes) return TypedSeedVerdict::kTooShort;
    return TypedSeedVerdict::kOk;
}

QString TypedSeedMessage(TypedSeedVerdict verdict) {
    switch (verdict) {
        case TypedSeedVerdict::kTooShort:
            return QStringLiteral("Seed too short");
        case TypedSeedVerdict::kNotBase32:
            return QStringLiteral("Seed is not valid base32");
        case TypedSeedVerdict::kTooLong:
            return QStringLiteral("Seed too long");
        case TypedSeedVerdict::kOk:
            break;
    }
    return QString();
}
