/*
 * Switches the process's current directory to the fixture's temporary folder before each test and
 * back after it, and wraps file reading, writing and a journal reset for tests.
 */
#include "tests/burn/working_folder.h"

#include <system_error>

#include "burn/burn_journal.h"

void InWorkingFolder::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    previous_ = std::filesystem::current_path();
    std::error_code error;
    // The error_code overload turns a failed change into a test failure with its message instead
    // of an exception.
    std::filesystem::current_path(folder_.fsPath(), error);
    ASSERT_FALSE(error) << error.message();
}

void InWorkingFolder::TearDown() {
    std::error_code error;
    // A failure to go back is ignored, so teardown always completes.
    std::filesystem::current_path(previous_, error);
}

std::string InWorkingFolder::ReadFile(const std::u16string& name) {
    return ReadFileBytes(name);
}

void InWorkingFolder::WriteFile(const std::u16string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(name, bytes));
}

void InWorkingFolder::ForgetEarlierJournalEntries() {
    JournalEntry entry;
    bool unsettled = false;
    ASSERT_TRUE(entry.Write("reset\r\n", unsettled));
    entry.Settle();
}
