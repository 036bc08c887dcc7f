/*
 * Fills in the window operations that a burn reads and writes when there is no window. Prepare
 * sets the inputs before an attempt, and GetText and IsChecked serve them during it. SetText takes
 * back the seed field and button text. ListInsertRow and the message boxes fill the outcome, which
 * TakeOutcome hands over and clears.
 */
#include "cli/console_window.h"

#include "res/resource.h"

void ConsoleWindow::Prepare(const std::u16string& seed, const std::u16string& csvName) {
    seed_ = seed;
    csvName_ = csvName;
    outcome_ = {};
}

ConsoleWindow::Outcome ConsoleWindow::TakeOutcome() {
    Outcome outcome = std::move(outcome_);
    outcome_ = {};
    return outcome;
}

std::u16string ConsoleWindow::GetText(int id) {
    switch (id) {
        case IDC_SEED:
            return seed_;
        case IDC_CSV_NAME:
            return csvName_;
        case IDC_BURN_SEED:
            return button_;
        default:
            return {};
    }
}

void ConsoleWindow::SetText(int id, const std::u16string& text) {
    if (id == IDC_SEED) seed_ = text;
    if (id == IDC_BURN_SEED) button_ = text;
}

bool ConsoleWindow::IsChecked(int id) {
    // The CSV when a file is named; never a new random seed from the window's command: the line
    // chooses each token's seed itself.
    return id == IDC_SAVE_CSV && !csvName_.empty();
}

void ConsoleWindow::ListInsertRow(int, int, const std::vector<std::u16string>& cells) {
    outcome_.recorded = true;
    // The first cell is the serial number and the second the result text. Success needs exactly
    // that text; any other text, or a row with only one cell, counts as a failure.
    outcome_.serial = cells.empty() ? std::u16string() : cells[0];
    outcome_.success = cells.size() > 1 && cells[1] == u"Successful operation";
}

// Every dialog is answered as if cancelled.
int ConsoleWindow::RunModalDialog(int, DialogLogic*) {
    return IDCANCEL;
}
