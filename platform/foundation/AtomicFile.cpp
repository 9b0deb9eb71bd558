/*
 * Writes to a uniquely named file in the target's own folder and renames it into place, so a
 * reader finds the old contents or the new ones, not a part. Once the temporary file exists, a
 * failed step ends with it unlinked and the target left as it was.
 */
#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

Error fileError(const std::string& what) {
    return Error("AtomicFile", errno, what + ": " + std::strerror(errno));
}

// write() may take fewer bytes than offered, so the loop goes on with the rest; a call interrupted
// by a signal is repeated.
bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return Error("AtomicFile", ec.value(), "cannot create folder: " + ec.message());
        }
    }
    // mkstemp fills in the X characters in place, so temp then holds the real name.
    std::string temp = file.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return fileError("cannot create temporary file");
    }
    bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    // Built before close(), which may change errno.
    Error failure = written ? Error() : fileError("cannot write temporary file");
    if (::close(fd) != 0 && written) {
        failure = fileError("cannot close temporary file");
        written = false;
    }
    if (written && ::rename(temp.c_str(), file.c_str()) == 0) {
        return {};
    }
    if (written) {
        failure = fileError("cannot rename temporary file");
    }
    ::unlink(temp.c_str());
    return failure;
}

} // namespace platform
