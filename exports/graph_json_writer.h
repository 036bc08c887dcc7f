// The body of a bulk create of Microsoft Graph's hardwareOathDevices (a "#$delta" request), one
// object per token, written as the tokens come: after every Append the file is complete JSON.
#pragma once

#include <string>

#include "exports/appending_document.h"
#include "exports/token_record.h"

class GraphJsonWriter {
  public:
    bool Create(const std::string& path, std::string& error);
    bool Append(const TokenRecord& token, std::string& error);

  private:
    AppendingDocument document_;
    int count_ = 0;
};
