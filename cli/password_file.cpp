/*
 * Reads only up to the first line end and drops a CR before the LF. An unopenable file, a read
 * error or an empty first line each fail with a message naming the path.
 */
#include "cli/password_file.h"

#include <fstream>

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the password file " + path;
        return false;
    }
    std::getline(file, password);
    // bad() rather than fail(): a one-line file with no line end sets only eofbit, and an empty
    // file's failbit is caught by the empty check below.
    if (file.bad()) {
        error = "cannot read the password file " + path;
        return false;
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        error = "the password file " + path + " holds no password on its first line";
        return false;
    }
    return true;
}
