// Base64 (RFC 4648, with padding), as PSKC carries binary values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string Base64Encode(const uint8_t* bytes, size_t count);
