// Messages that the burn and the clock commands share.
#pragma once

// A token refused the customer key (or no token answered): nothing more was asked of it.
inline constexpr char16_t kCardVerifyFailed[] = u"CardVerify failed!";
