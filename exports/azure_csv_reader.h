// Reads the CSV file of burnt tokens that the window writes for Azure MFA's bulk import
// (header "upn,serial number,secret key,time interval,manufacturer,model", a row per token, the
// secret in base32). A malformed file is refused as a whole, with the number of its first bad
// line, so that no export is made of half of it.
#pragma once

#include <string>
#include <vector>

#include "exports/token_record.h"

bool ParseAzureCsv(const std::string& text, std::vector<TokenRecord>& tokens, std::string& error);
bool ReadAzureCsv(const std::string& path, std::vector<TokenRecord>& tokens, std::string& error);
