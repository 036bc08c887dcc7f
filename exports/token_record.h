// One burnt token as the exports see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct TokenRecord {
    std::string serial;
    Bytes secret;       // the seed bytes as burnt into the token
    int interval = 30;  // TOTP time step in seconds: 30 or 60
    std::string manufacturer;
    std::string model;
    std::string upn;   // the user the token is meant for; may be empty
    std::string time;  // when it was burnt; may be empty
};
