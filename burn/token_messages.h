// Messages that the burn and the clock commands share.
#pragma once

#include <QString>

// A token refused the customer key (or no token answered): nothing more was asked of it.
inline const QString kCardVerifyFailed = QStringLiteral("CardVerify failed!");
