// The CSV file for Azure MFA: opened before a token is burnt, so that a file that cannot take the
// row stops the burn, and its row appended after.
#pragma once

#include <string>

#include "burn/record_file.h"
#include "dialog/dialog_state.h"

// The CSV file cannot be appended to: the token is not burnt.
inline constexpr char16_t kCsvOpenFailedMessage[] = u"Can't open CSV file!";
// The token is burnt but its row did not reach the CSV file; the journal keeps it.
inline constexpr char16_t kCsvRowLostMessage[] =
    u"Can't write CSV file! The burn is kept in TamrekOndrelJournal.txt.";

// One attempt's hold on a CSV file. Attempts on several readers may hold the same file at once:
// their rows go in one at a time, the header only once, and a file is removed by no attempt
// while another one holds it.
class CsvFile {
  public:
    CsvFile() = default;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    ~CsvFile() { Abandon(); }

    // Opens the file for appending (created, its owner's alone, when missing); false when it
    // cannot be appended to: an empty name, a missing folder, no rights, a read-only medium.
    bool Open(const std::u16string& name);
    // Appends the row (and the header to a file that is empty), synced, and closes the file.
    bool AppendRow(const std::string& row);
    // Closes the file without a row. A file that an attempt created goes again when it is still
    // empty and no other attempt holds it.
    void Abandon();

  private:
    void Release();

    RecordFile file_;
    std::u16string name_;
    std::string identity_;
};

// The user of every later row (the placeholder "user@example.com" when empty); the caller has
// checked that it cannot break a row (IsRecordSafeSerial).
void SetCsvUser(const std::string& upn);
// The row of a burnt token: the user (a placeholder unless set), the serial number, the base32
// secret, the time step, the manufacturer and the model, ended by CR LF.
std::string CsvRow(const std::string& serial, const std::string& base32Secret);
// Opens the file, appends the row and closes it; false when the row is not on disk.
bool AppendCsvRow(const std::u16string& fileName, const std::string& serial,
                  const std::string& base32Secret);
// Whether "save as CSV* file" is ticked, and then the name beside it, read in one request.
bool CsvAsked(Dialog& dlg, std::u16string& fileName);
