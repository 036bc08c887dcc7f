/*
 * Checks a window against a fixed table of the main window's controls. ExpectMainWindowAsOpened
 * pairs the adapter's control list with kMainWindow row by row, in the same order, and compares
 * each control's ID, kind, text, visibility and enabled state. It also compares the control's
 * rectangle with the one the adapter converts from the row's dialog units. Each row's opened flags
 * decide how its text and visibility are judged, and whether start-up ran turns the start-up flags
 * on. Texts written at start-up are checked only for their shape, by IsCsvName and IsUtcTime,
 * since their values change from run to run.
 */
#include "tests/window_table/main_window_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "res/resource.h"

namespace window_table {
namespace {

// Bit flags for Row::opened. kShown is zero, so a row with no flag set expects a visible, enabled
// control that shows the table's text; flags combine with |, as in the CSV name row's kGreyed |
// kCsvNameText.
enum Opened : unsigned {
    kShown = 0,
    kNotShown = 1u << 0,
    kGreyed = 1u << 1,
    kHiddenAtStartUp = 1u << 2,  // visible as built, hidden by the start-up
    kCsvNameText = 1u << 3,      // five digits and ".csv", written at start-up
    kUtcTimeText = 1u << 4,      // YYYY/MM/DD/hh/mm/ss, written at start-up
};

// One expected control: x, y, width and height are in dialog units and become pixels only through
// the adapter at check time.
struct Row {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height;
    unsigned opened;
};

using K = ControlKind;
// Rows are paired with the reported controls by index, so this order must match the order of
// Controls(); moving or inserting a row shifts every later pairing.
constexpr Row kMainWindow[] = {
    {IDC_SELECT_SEEDS_FILE, K::PushButton, "📂 select seeds file...", 330, 92, 50, 17, kNotShown},
    {IDC_SEEDS_FILE_PATH, K::Edit, "", 372, 93, 8, 12, kNotShown},
    {kNoId, K::GroupBox, "", 14, 167, 366, 48, kShown},
    {kNoId, K::Label, "Current Serial Number:", 28, 176, 72, 8, kShown},
    {IDC_SERIAL, K::Label, "", 106, 176, 74, 8, kShown},
    {kNoId, K::Label, "Time:", 197, 176, 19, 8, kShown},
    {IDC_TIME, K::Label, "", 222, 176, 123, 8, kShown},
    {kNoId, K::Label, "Total:", 28, 200, 19, 8, kShown},
    {IDC_TOTAL, K::Label, "0", 51, 200, 40, 8, kShown},
    {kNoId, K::Label, "Success:", 110, 200, 28, 8, kShown},
    {IDC_SUCCESS, K::Label, "0", 138, 200, 50, 8, kShown},
    {kNoId, K::Label, "Fail:", 199, 200, 12, 8, kShown},
    {IDC_FAIL, K::Label, "0", 215, 200, 53, 8, kShown},
    {IDC_LOG_LIST, K::ListView, "", 15, 238, 365, 68, kShown},
    {IDC_BURN_SEED, K::PushButton, "🔥 BURN SEED", 287, 55, 92, 33, kShown},
    {IDC_STATUS, K::Label, "", 8, 2, 361, 8, kNotShown},
    {IDC_CLEAR_LOG, K::PushButton, "clear log", 332, 222, 48, 14, kShown},
    {kNoId, K::Label, "NFC Device:", 15, 15, 51, 8, kShown},
    {IDC_READERS, K::ComboBox, "", 60, 13, 252, 30, kShown},
    {IDC_SEAL, K::PushButton, "Seal", 373, 184, 7, 14, kHiddenAtStartUp},
    {kNoId, K::GroupBox, "", 14, 319, 366, 72, kShown},
    {kNoId, K::Label, "UTC Time:", 28, 363, 34, 8, kShown},
    {IDC_UTC_TIME, K::Edit, "", 88, 361, 103, 14, kUtcTimeText},
    {IDC_CURRENT_TIME, K::PushButton, "🔄 current time", 199, 361, 60, 14, kShown},
    {IDC_SET_TIME, K::PushButton, "🕐 SET TIME", 281, 360, 95, 26, kShown},
    {IDC_LOG_CAPTION, K::CaptionLabel, "log", 15, 221, 120, 15, kShown},
    {IDC_CLOCK_CAPTION, K::CaptionLabel, "syncing time", 14, 308, 81, 16, kShown},
    {kNoId, K::Label, "⚠ click 'Connect' after selecting the NFC device ", 162, 27, 151, 8, kShown},
    {kNoId, K::Label,
     "⚠ please note that the connection capability either in the NFC modules or in  tokens is "
     "may be not completely stable, so you may need to retry with placing the token in a "
     "slightly different position. ",
     15, 135, 365, 18, kShown},
    {IDC_SEED, K::Edit, "", 15, 55, 221, 14, kShown},
    {kNoId, K::Label, "enter the seed in base32 format", 15, 45, 155, 9, kShown},
    {IDC_CONNECT, K::PushButton, "🔌connect", 315, 13, 65, 15, kShown},
    {IDC_CLEAR_SEED, K::PushButton, "⌫ clear", 15, 87, 50, 13, kShown},
    {kNoId, K::GroupBox, "", 13, 37, 367, 93, kShown},
    {IDC_RANDOM_SEED, K::PushButton, "🔂 random", 15, 72, 50, 14, kShown},
    {kNoId, K::Label,
     "click on 'current time' button to get the token synced with this computer's system time. "
     "\n⚠ warning: with certain token models setting time will clear the seed as well",
     23, 334, 351, 23, kShown},
    {kNoId, K::Label,
     "If ACR122 NFC module is used, after placing the token on the NFC antenna surface, the LED "
     "indicator should turn green for some time and the serial number should appear in the "
     "section below. ",
     14, 153, 362, 17, kShown},
    {IDC_CSV_NAME, K::Edit, "", 169, 81, 97, 14, kGreyed | kCsvNameText},
    {IDC_SAVE_CSV, K::CheckBox, "save as CSV* file", 99, 83, 68, 10, kShown},
    {kNoId, K::Label, "* will save successfully burnt token data in a CSV file for Azure MFA", 153,
     96, 222, 10, kShown},
    {IDC_RANDOM_AFTER_BURN, K::CheckBox, "random seed after each successful burn", 99, 71, 141, 10,
     kShown},
    {IDC_ONLINE_DOCS, K::PushButton, "🔗 online documentation", 118, 111, 80, 14, kShown},
    {IDC_TEST_SEED, K::PushButton, "🔗 test current seed", 15, 111, 96, 14, kShown},
    {kNoId, K::Label, "Note! Buttons with 🔗 symbol launch Internet URLs", 216, 114, 161, 8, kShown},
};

// Accepts exactly nine characters, five digits then ".csv". For example "00042.csv" passes,
// "0042.csv" fails on length, and "0004a.csv" fails in the digit loop; the length test comes
// first, so compare never starts past the end.
bool IsCsvName(const std::string& text) {
    if (text.size() != 9 || text.compare(5, 4, ".csv") != 0) return false;
    for (int i = 0; i < 5; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Matches the text against kShape one character at a time: each 'd' needs a digit and every other
// character must be equal. So "2024/02/29/23/59/59" passes, while one-digit fields or '-'
// separators fail; the ranges of month, day or hour are not checked.
bool IsUtcTime(const std::string& text) {
    static constexpr char kShape[] = "dddd/dd/dd/dd/dd/dd";
    // The equal length keeps every index of the loop inside kShape.
    if (text.size() != std::strlen(kShape)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i]));
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

}  // namespace

// A count mismatch stops the check with a fatal assertion, since pairing by index would mean
// nothing then. Otherwise each differing property adds its own failure and the loop goes on to the
// next control.
void ExpectMainWindowAsOpened(WindowAdapter& window, StartUp startUp) {
    const std::vector<ObservedControl> controls = window.Controls();
    ASSERT_EQ(controls.size(), std::size(kMainWindow)) << "controls of the main window";
    for (size_t i = 0; i < controls.size(); ++i) {
        const Row& row = kMainWindow[i];
        const ObservedControl& seen = controls[i];
        // Tags every failure below with the row's index, ID and table text, so the report names
        // the control that differs.
        SCOPED_TRACE("control " + std::to_string(i) + " (ID " + std::to_string(row.id) + ", \"" +
                     row.text + "\")");
        EXPECT_EQ(seen.id, row.id);
        EXPECT_EQ(static_cast<int>(seen.kind), static_cast<int>(row.kind));
        const bool ran = startUp == StartUp::Ran;
        // Without start-up, the flagged rows are compared literally with their empty table text.
        // With start-up, the CSV test wins if a row carried both text flags.
        if (ran && (row.opened & kCsvNameText))
            EXPECT_TRUE(IsCsvName(seen.text)) << seen.text;
        else if (ran && (row.opened & kUtcTimeText))
            EXPECT_TRUE(IsUtcTime(seen.text)) << seen.text;
        else
            EXPECT_EQ(seen.text, row.text);
        // kNotShown hides a control in both cases, and kHiddenAtStartUp only when start-up ran. So
        // Seal is expected visible with NotRun and hidden with Ran.
        const bool hidden = (row.opened & kNotShown) || (ran && (row.opened & kHiddenAtStartUp));
        EXPECT_EQ(seen.visible, !hidden);
        // Only kGreyed expects a disabled control, whatever the start-up.
        EXPECT_EQ(seen.enabled, !(row.opened & kGreyed));
        // The expected pixels come from the window's own conversion, so one table in dialog units
        // serves every toolkit.
        const PixelRect expected = window.ToPixels(row.x, row.y, row.width, row.height);
        EXPECT_EQ(seen.x, expected.x);
        EXPECT_EQ(seen.y, expected.y);
        EXPECT_EQ(seen.width, expected.width);
        // A combo box's table height covers its dropped-down list, so the reported field only
        // needs to be positive and no taller; for IDC_READERS the 30 units act as an upper bound.
        if (row.kind == ControlKind::ComboBox) {
            EXPECT_GT(seen.height, 0);
            EXPECT_LE(seen.height, expected.height);
        } else {
            EXPECT_EQ(seen.height, expected.height);
        }
    }
}

}  // namespace window_table
