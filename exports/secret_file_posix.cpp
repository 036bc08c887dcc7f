#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exports/secret_file.h"

namespace {

std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

SecretFile::~SecretFile() {
    Close();
}

void SecretFile::Close() {
    if (handle_ >= 0) ::close(int(handle_));
    handle_ = -1;
}

bool SecretFile::Create(const std::string& path, std::string& error) {
    Close();
    path_ = path;
    // O_EXCL: never through an existing file or a link planted in its place. The mode is set
    // again after creation, because the umask may have taken bits off but never adds any.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Failure("create", path);
        return false;
    }
    handle_ = fd;
    if (::fchmod(fd, 0600) != 0) {
        error = Failure("restrict the mode of", path);
        return false;
    }
    return true;
}

bool SecretFile::WriteAt(uint64_t offset, const std::string& bytes, std::string& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(int(handle_), bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Failure("write", path_);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool SecretFile::Sync(std::string& error) {
    if (::fsync(int(handle_)) != 0) {
        error = Failure("write", path_);
        return false;
    }
    return true;
}
