// A document (XML, JSON) that grows one entry at a time and is whole on disk after each: it
// keeps its closing tail, and every entry is written over the old tail followed by the tail
// again, then synced. A run killed between two entries leaves a valid file of the entries so far.
#pragma once

#include <cstdint>
#include <string>

#include "exports/secret_file.h"

class AppendingDocument {
  public:
    // Creates the file (see SecretFile) holding head and tail.
    bool Create(const std::string& path, const std::string& head, const std::string& tail,
                std::string& error);
    bool Append(const std::string& entry, std::string& error);

  private:
    SecretFile file_;
    std::string tail_;
    uint64_t end_ = 0;  // where the tail begins
    bool usable_ = false;
};
