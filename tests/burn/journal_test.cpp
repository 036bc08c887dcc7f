// The journal on its own: entries of attempts that overlap leave it by their content, in any
// order, and every other line stays byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "burn/burn_journal.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "dialog/text.h"
#include "tests/burn/working_folder.h"

namespace {

const std::u16string kJournal = u"TamrekOndrelJournal.txt";
const std::string kEntries[] = {
    "2026-12-13 03:00:01 4172031000001 GEZDGNBVGY3TQOJQ burns.csv\r\n",
    "2026-12-13 03:00:01 4172031000002 MFRGGZDFMZTWQ2LK burns.csv\r\n",
    "2026-12-13 03:00:02 4172031000003 GEZDGNBVGY3TQOJQ other.csv\r\n",
};
const std::string kEarlier = "2026-03-04 05:06:07 4172031000000 GEZDGNBVGY3TQOJQ 12345.csv\r\n";

class Journal : public InWorkingFolder {
  protected:
    void SetUp() override {
        InWorkingFolder::SetUp();
        ForgetEarlierJournalEntries();
        ASSERT_EQ(ReadFile(kJournal), "<missing>");
    }

    static std::set<std::u16string> FilesHere() {
        std::set<std::u16string> files;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            files.insert(TextFromPath(entry.path().filename()));
        return files;
    }
};

struct SettleCase {
    const char* name;
    std::string earlier;       // the journal as an earlier run left it
    std::vector<int> settled;  // the entries settled, in this order; the others stay
    std::string left;          // what the journal holds afterwards
};

void PrintTo(const SettleCase& c, std::ostream* out) {
    *out << c.name;
}

class SettleOrders : public Journal, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleOrders, LeaveEveryOtherLineAsItWas) {
    const SettleCase& c = GetParam();
    if (!c.earlier.empty()) WriteFile(kJournal, c.earlier);
    std::vector<std::unique_ptr<JournalEntry>> entries;
    for (const std::string& line : kEntries) {
        entries.push_back(std::make_unique<JournalEntry>());
        bool unsettled = true;
        ASSERT_TRUE(entries.back()->Write(line, unsettled));
        // Entries of attempts still running are no news to the operator; an earlier run's are.
        EXPECT_EQ(unsettled, entries.size() == 1 && !c.earlier.empty()) << entries.size();
    }
    for (int index : c.settled) entries[size_t(index)]->Settle();

    EXPECT_EQ(ReadFile(kJournal), c.left.empty() ? "<missing>" : c.left);
    // No temporary file is left behind, and a rewritten journal is its owner's alone.
    const std::set<std::u16string> expected =
        c.left.empty() ? std::set<std::u16string>{} : std::set<std::u16string>{kJournal};
    EXPECT_EQ(FilesHere(), expected);
#ifndef _WIN32
    struct stat status {};
    if (!c.left.empty() && stat("TamrekOndrelJournal.txt", &status) == 0) {
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleOrders,
    ::testing::Values(
        SettleCase{"InWriteOrder", "", {0, 1, 2}, ""},
        SettleCase{"InReverseOrder", "", {2, 1, 0}, ""},
        SettleCase{"MiddleOnly", "", {1}, kEntries[0] + kEntries[2]},
        SettleCase{"FirstOnly", "", {0}, kEntries[1] + kEntries[2]},
        SettleCase{"EarlierRunKept", kEarlier, {1, 0, 2}, kEarlier},
        SettleCase{"EarlierRunKeptWithAnUnsettledOne", kEarlier, {0, 2}, kEarlier + kEntries[1]},
        // A torn last line gets its line end before the first entry, and keeps it.
        SettleCase{"TornEarlierLineKept",
                   "2026-03-04 05:06:07 41720",
                   {2, 0, 1},
                   "2026-03-04 05:06:07 41720\r\n"}),
    [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

// An entry that stays (a burn whose outcome is unknown, a row that did not reach its file) is
// told of at the next burn, once; entries settled meanwhile change nothing of that.
TEST_F(Journal, AnEntryLeftBehindIsReportedOnceAtTheNextWrite) {
    auto kept = std::make_unique<JournalEntry>();
    JournalEntry settled;
    bool unsettled = true;
    ASSERT_TRUE(kept->Write(kEntries[0], unsettled));
    EXPECT_FALSE(unsettled);
    ASSERT_TRUE(settled.Write(kEntries[1], unsettled));
    EXPECT_FALSE(unsettled);
    kept.reset();
    settled.Settle();
    EXPECT_EQ(ReadFile(kJournal), kEntries[0]);

    for (bool expected : {true, false}) {
        JournalEntry next;
        ASSERT_TRUE(next.Write(kEntries[2], unsettled));
        EXPECT_EQ(unsettled, expected);
        next.Settle();
    }
    EXPECT_EQ(ReadFile(kJournal), kEntries[0]);
}

// An entry the operator took out of the journal meanwhile is gone: settling it touches nothing.
TEST_F(Journal, AnEntryAlreadyGoneLeavesTheRestAlone) {
    JournalEntry entry;
    bool unsettled = true;
    ASSERT_TRUE(entry.Write(kEntries[0], unsettled));
    WriteFile(kJournal, kEarlier);
    entry.Settle();
    EXPECT_EQ(ReadFile(kJournal), kEarlier);
}

}  // namespace
