// The CSV file for bulk import of hardware tokens into Azure MFA: one row per successful burn.
#include "burn/csv_file.h"

#include <map>
#include <mutex>

#include "burn/burn_records.h"
#include "dialog/text.h"
#include "res/resource.h"

namespace {

// Azure MFA's import takes this header row and a base32 secret in the third field.
const char kHeader[] = "upn,serial number,secret key,time interval,manufacturer,model\r\n";
// The operator replaces the placeholder user before the import, unless the command line named
// the user.
const char kPlaceholderUser[] = "user@example.com";
std::mutex g_userLock;
std::string g_user = kPlaceholderUser;

// The CSV files that attempts hold open, by the file's identity (one file may go by several
// names): how many hold it, and whether one of them created it and no row has gone in since.
struct Holding {
    int holders = 0;
    bool createdEmpty = false;
};
// Taken by every open, append and abandon: a row is never cut back into, nor a file removed
// under, another attempt.
std::mutex g_csvLock;
std::map<std::string, Holding> g_held;

std::string CsvUser() {
    std::lock_guard<std::mutex> lock(g_userLock);
    return g_user;
}

}  // namespace

void SetCsvUser(const std::string& upn) {
    std::lock_guard<std::mutex> lock(g_userLock);
    g_user = upn.empty() ? kPlaceholderUser : upn;
}

std::string CsvRow(const std::string& serial, const std::string& base32Secret) {
    const std::string model = ModelForSerial(serial);
    const std::string user = CsvUser();
    // Room for the whole row at once: no grown buffer leaves a copy of the secret behind.
    std::string row;
    row.reserve(user.size() + serial.size() + base32Secret.size() + model.size() + 16);
    row.append(user).append(",").append(serial).append(",").append(base32Secret);
    row.append(",30,Tamrek,").append(model).append("\r\n");
    return row;
}

bool CsvFile::Open(const std::u16string& name) {
    Abandon();
    std::lock_guard<std::mutex> lock(g_csvLock);
    // It holds token secrets in clear: a new file is its owner's alone.
    if (!file_.Open(name, true)) return false;
    name_ = name;
    identity_ = file_.Identity();
    if (identity_.empty()) identity_ = "name:" + Utf16ToUtf8(name);
    Holding& holding = g_held[identity_];
    ++holding.holders;
    if (file_.Created()) holding.createdEmpty = true;
    return true;
}

bool CsvFile::AppendRow(const std::string& row) {
    if (!file_.IsOpen()) return false;
    std::lock_guard<std::mutex> lock(g_csvLock);
    // A new file, or one left empty, needs the header before its first row; they go as one.
    const int64_t size = file_.Size();
    std::string record;
    record.reserve(sizeof kHeader + row.size());
    if (size == 0) record.append(kHeader);
    record.append(row);
    const bool written = size >= 0 && file_.Append(record);
    WipeText(record);
    // Whatever became of the row, the file stays as it is now.
    g_held[identity_].createdEmpty = false;
    Release();
    return written;
}

void CsvFile::Abandon() {
    if (!file_.IsOpen()) return;
    std::lock_guard<std::mutex> lock(g_csvLock);
    Release();
}

// Closes the file; the last holder of a file that an attempt created, and that no row went into,
// removes it: an attempt that wrote no row leaves no file behind that it made. The caller holds
// g_csvLock.
void CsvFile::Release() {
    const auto held = g_held.find(identity_);
    bool remove = false;
    if (held != g_held.end() && --held->second.holders <= 0) {
        remove = held->second.createdEmpty && file_.Size() == 0;
        g_held.erase(held);
    }
    file_.Close();
    if (remove) RemoveRecordFile(name_);
}

bool AppendCsvRow(const std::u16string& fileName, const std::string& serial,
                  const std::string& base32Secret) {
    CsvFile file;
    if (!file.Open(fileName)) return false;
    std::string row = CsvRow(serial, base32Secret);
    const bool written = file.AppendRow(row);
    WipeText(row);
    return written;
}

bool CsvAsked(Dialog& dlg, std::u16string& fileName) {
    bool ticked = false;
    dlg.ui.RunOnUiThread([&] {
        ticked = dlg.ui.IsChecked(IDC_SAVE_CSV);
        if (ticked) fileName = dlg.ui.GetText(IDC_CSV_NAME);
    });
    return ticked;
}
