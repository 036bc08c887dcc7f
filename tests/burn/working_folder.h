// A fresh, empty current working directory for one test; the old one comes back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

class InWorkingFolder : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the working folder; "<missing>" when there is none.
    static std::string ReadFile(const std::u16string& name);
    static void WriteFile(const std::u16string& name, const std::string& bytes);
    // What an earlier test left of the journal's memory (entries told of or running) counts for
    // nothing: an entry written into the empty folder and settled again.
    static void ForgetEarlierJournalEntries();

  private:
    std::filesystem::path previous_;
    TempFolder folder_;
};
