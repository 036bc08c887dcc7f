// The options of a command: "--name value" or "--name=value", each at most once.
#pragma once

#include <map>
#include <string>
#include <vector>

class CommandOptions {
  public:
    // Fails with a message for an unknown option, a missing value, a repeated option or a
    // stray argument. flags are options without a value ("--confirm"); Has tells them.
    bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& known,
               std::string& error, const std::vector<std::string>& flags = {});
    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    std::string Get(const std::string& name) const;
    bool WantsHelp() const { return help_; }

  private:
    std::map<std::string, std::string> values_;
    bool help_ = false;
};
