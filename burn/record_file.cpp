/*
 * Wraps one Win32 handle or POSIX descriptor so that records are appended whole. Append reads the
 * current Size and checks the last byte through EndsInLineEnd and ReadAt. It then writes an
 * optional CR LF plus the record through WriteAll, cuts the file back with Truncate when the write
 * fails, and ends with Sync. On POSIX, Open creates the file with O_EXCL to learn whether it made
 * it, and the folder is synced after a creation or a removal. ReadAll sizes its buffer once from
 * Size, and WipeText zeroes the temporary copies. Open and OpenExisting each call Close first,
 * which resets the handle and created_.
 */
#include "burn/record_file.h"

#include <algorithm>

#include "dialog/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// handle_ is kept as a void* in the header; this turns it back into a HANDLE for the Win32 calls.
HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}
#else
// The file's name as the system takes it (UTF-8 here).
std::string Utf8Name(const std::u16string& name) {
    return PathFromText(name).native();
}

// A new file's folder entry must reach the disk too, or a power cut may leave the file unnamed.
void SyncFolderOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    // For "/var/log/burn.csv" the folder is "/var/log/", trailing slash kept; a bare "burn.csv"
    // gives ".", the current folder.
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped, and the fsync result is not reported: the folder
    // sync is best effort.
    if (fd == -1) return;
    fsync(fd);
    close(fd);
}
#endif

}  // namespace

#ifdef _WIN32

bool RecordFile::Open(const std::u16string& name, bool /*ownerOnly: the folder's ACL decides*/) {
    Close();
    if (name.empty()) return false;
    // OPEN_ALWAYS opens the file or creates it. The share flags let other processes read, write or
    // delete it while this handle is open.
    HANDLE handle = CreateFileW(PathFromText(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // After a successful OPEN_ALWAYS, the last error is ERROR_ALREADY_EXISTS only when the file
    // was already there, so created_ is true just for a file this call made.
    created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    handle_ = handle;
    return true;
}

bool RecordFile::OpenExisting(const std::u16string& name) {
    Close();
    if (name.empty()) return false;
    HANDLE handle = CreateFileW(PathFromText(name).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    handle_ = handle;
    return true;
}

bool RecordFile::IsOpen() const {
    return AsHandle(handle_) != INVALID_HANDLE_VALUE;
}

int64_t RecordFile::Size() const {
    LARGE_INTEGER size{};
    if (!IsOpen() || !GetFileSizeEx(AsHandle(handle_), &size)) return -1;
    return size.QuadPart;
}

std::string RecordFile::Identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsOpen() || !GetFileInformationByHandle(AsHandle(handle_), &info)) return {};
    return std::to_string(info.dwVolumeSerialNumber) + ":" +
           std::to_string((uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

int64_t RecordFile::ReadAt(int64_t offset, char* buffer, size_t count) const {
    OVERLAPPED at{};
    // The 64-bit offset is split into the OVERLAPPED halves: 0x100000005 gives Offset 5 and
    // OffsetHigh 1.
    at.Offset = DWORD(uint64_t(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
    DWORD read = 0;
    // At most 1 MiB per call, so the count always fits a DWORD; ReadAll loops for the rest. A read
    // at the end reports ERROR_HANDLE_EOF, mapped to 0 like pread's end of file.
    if (!ReadFile(AsHandle(handle_), buffer, DWORD(std::min<size_t>(count, 1 << 20)), &read, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return int64_t(read);
}

bool RecordFile::WriteAll(const std::string& bytes) {
    LARGE_INTEGER end{};
    // This handle is not opened in append mode, so each write first moves to the current end
    // explicitly.
    if (!SetFilePointerEx(AsHandle(handle_), end, nullptr, FILE_END)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // A write reporting zero bytes counts as a failure, so the loop cannot spin forever.
        if (!WriteFile(AsHandle(handle_), bytes.data() + done, DWORD(bytes.size() - done), &written,
                       nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

bool RecordFile::Sync() {
    return FlushFileBuffers(AsHandle(handle_)) != 0;
}

bool RecordFile::Truncate(int64_t size) {
    if (!IsOpen()) return false;
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile cuts at the file pointer, so the pointer is moved to size first.
    return SetFilePointerEx(AsHandle(handle_), at, nullptr, FILE_BEGIN) &&
           SetEndOfFile(AsHandle(handle_)) && Sync();
}

void RecordFile::Close() {
    if (IsOpen()) CloseHandle(AsHandle(handle_));
    handle_ = INVALID_HANDLE_VALUE;
    created_ = false;
}

bool RemoveRecordFile(const std::u16string& name) {
    // A failed delete still counts as removed when the file's attributes can no longer be read, as
    // for a file that does not exist.
    return DeleteFileW(PathFromText(name).c_str()) != 0 ||
           GetFileAttributesW(PathFromText(name).c_str()) == INVALID_FILE_ATTRIBUTES;
}

#else

bool RecordFile::Open(const std::u16string& name, bool ownerOnly) {
    Close();
    if (name.empty()) return false;
    const std::string path = Utf8Name(name);
    // The mode only applies when open creates the file, and the umask filters it.
    const mode_t mode = ownerOnly ? 0600 : 0666;
    // Created here, or opened as it is: O_EXCL tells the two apart.
    fd_ = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    created_ = fd_ != -1;
    // Only when creation failed because the file exists is it opened plainly; any other error,
    // such as a missing folder, leaves fd_ at -1.
    if (fd_ == -1 && errno == EEXIST) fd_ = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd_ == -1) return false;
    if (created_) {
        // Whatever the umask allows, a file of secrets is its owner's alone.
        if (ownerOnly) fchmod(fd_, 0600);
        SyncFolderOf(path);
    }
    return true;
}

bool RecordFile::OpenExisting(const std::u16string& name) {
    Close();
    if (name.empty()) return false;
    fd_ = open(Utf8Name(name).c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ != -1;
}

bool RecordFile::IsOpen() const {
    return fd_ != -1;
}

int64_t RecordFile::Size() const {
    struct stat status {};
    if (!IsOpen() || fstat(fd_, &status) != 0) return -1;
    return int64_t(status.st_size);
}

std::string RecordFile::Identity() const {
    struct stat status {};
    if (!IsOpen() || fstat(fd_, &status) != 0) return {};
    return std::to_string(uint64_t(status.st_dev)) + ":" + std::to_string(uint64_t(status.st_ino));
}

int64_t RecordFile::ReadAt(int64_t offset, char* buffer, size_t count) const {
    for (;;) {
        // pread leaves the file position alone, so reads do not disturb the O_APPEND writes; EINTR
        // is retried and end of file gives 0.
        const ssize_t read = pread(fd_, buffer, count, off_t(offset));
        if (read < 0 && errno == EINTR) continue;
        return int64_t(read);
    }
}

bool RecordFile::WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // With O_APPEND each write lands at the file's current end, even when another program has
        // written meanwhile.
        const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // Zero bytes written is treated as a failure to end the loop.
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

bool RecordFile::Sync() {
    return fsync(fd_) == 0;
}

bool RecordFile::Truncate(int64_t size) {
    return IsOpen() && ftruncate(fd_, off_t(size)) == 0 && Sync();
}

void RecordFile::Close() {
    if (IsOpen()) close(fd_);
    fd_ = -1;
    created_ = false;
}

bool RemoveRecordFile(const std::u16string& name) {
    const std::string path = Utf8Name(name);
    // ENOENT counts as removed, so a missing file returns true; the folder sync makes the removal
    // durable.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    SyncFolderOf(path);
    return true;
}

#endif

bool RecordFile::EndsInLineEnd(int64_t size) const {
    // An empty file counts as ending in a line end, so the first record gets no leading CR LF. A
    // failed read of the last byte counts as not ending in one.
    if (size <= 0) return true;
    char last = 0;
    return ReadAt(size - 1, &last, 1) == 1 && last == '\n';
}

bool RecordFile::ReadAll(std::string& bytes) const {
    bytes.clear();
    const int64_t size = Size();
    if (size < 0) return false;
    // Room for the whole file at once: no grown buffer leaves a copy of a secret behind.
    bytes.resize(size_t(size));
    size_t done = 0;
    while (done < bytes.size()) {
        // Partial reads are continued from offset done, as the Windows ReadAt hands out at most 1
        // MiB at a time.
        const int64_t read = ReadAt(int64_t(done), bytes.data() + done, bytes.size() - done);
        if (read < 0) {
            WipeText(bytes);
            return false;
        }
        if (read == 0) break;  // cut meanwhile
        done += size_t(read);
    }
    // A file that shrank during the read leaves bytes shorter; bytes added after Size was taken
    // are not read.
    bytes.resize(done);
    return true;
}

bool RecordFile::Append(const std::string& record) {
    if (!IsOpen()) return false;
    const int64_t size = Size();
    if (size < 0) return false;
    std::string bytes;
    // Two extra bytes for a possible CR LF, so the appends below never reallocate and leave an
    // unwiped buffer.
    bytes.reserve(record.size() + 2);
    // For a 3-byte file "a,b", the last byte 'b' is not '\n', so bytes becomes "\r\n" followed by
    // the record.
    if (!EndsInLineEnd(size)) bytes.append("\r\n");
    bytes.append(record);
    const bool written = WriteAll(bytes);
    // The copy is wiped whether or not the write succeeded.
    WipeText(bytes);
    if (!written) {
        // Nothing of a record that did not fit stays behind to be merged with the next one.
        Truncate(size);
        return false;
    }
    // A false result here means the record was written but may not have reached the disk.
    return Sync();
}

void WipeText(std::string& text) {
    // volatile keeps the compiler from dropping stores to memory about to be cleared.
    volatile char* chars = text.data();
    for (size_t i = 0; i < text.size(); ++i) chars[i] = 0;
    text.clear();
}
