// The CSV file for bulk import of hardware tokens into Azure MFA: one row per successful burn.
#include <string>
#include <string_view>

#include "burn/burn_records.h"
#include "dialog/text.h"
#include "res/resource.h"
#include "token/token_library.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// Azure MFA's import takes this header row and a base32 secret in the third field.
constexpr std::string_view kHeader =
    "upn,serial number,secret key,time interval,manufacturer,model";
// The operator replaces the placeholder user before the import.
constexpr std::string_view kPlaceholderUser = "user@example.com";
constexpr std::string_view kLineEnd = "\r\n";

// Appends row to the file, after the header when the file is new or empty.
void AppendToFile(const std::u16string& fileName, const std::string& row) {
    std::string bytes;
#ifdef _WIN32
    std::ofstream file(PathFromText(fileName), std::ios::out | std::ios::app | std::ios::binary);
    if (!file.is_open()) return;
    file.seekp(0, std::ios::end);
    if (file.tellp() == std::streampos(0)) bytes.append(kHeader).append(kLineEnd);
    bytes += row;
    file.write(bytes.data(), std::streamsize(bytes.size()));
#else
    // It holds token secrets in clear: a new file is its owner's alone.
    const int fd = open(PathFromText(fileName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size == 0) bytes.append(kHeader).append(kLineEnd);
    bytes += row;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += size_t(count);
    }
    close(fd);
#endif
}

}  // namespace

void AppendCsvRow(const std::u16string& fileName, const std::u16string& serial,
                  const std::u16string& base32Secret) {
    if (fileName.empty()) return;
    const std::string narrowSerial = ToAnsi(serial);
    std::string row;
    row.append(kPlaceholderUser).append(",").append(narrowSerial).append(",");
    row.append(ToAnsi(base32Secret)).append(",30,Tamrek,").append(ModelForSerial(narrowSerial));
    row.append(kLineEnd);
    AppendToFile(fileName, row);
}

void AppendCsvRowIfTicked(Dialog& dlg, const std::u16string& serial,
                          const std::u16string& base32Secret) {
    if (!dlg.ui.IsChecked(IDC_SAVE_CSV)) return;
    AppendCsvRow(dlg.ui.GetText(IDC_CSV_NAME), serial, base32Secret);
}
