/*
 * Reads a small file in one go, but only if it is a regular file owned by the effective user. The
 * path is resolved once, by the open; type, owner, size and mode then come from the descriptor
 * that is also read from, so they all describe the same file. Each refusal returns an Error whose
 * code tells the caller which check failed.
 */
#include "platform/foundation/OwnFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Secrets and settings are small; a bigger file is not one of ours.
constexpr off_t largestFile = 4 * 1024 * 1024;

Error ownFileError(OwnFileError code, const std::filesystem::path& file, const std::string& why) {
    return Error(ownFileErrorDomain, static_cast<long>(code), file.string() + " " + why);
}

// Closes the file on every return path of readOwnFile. Copying is disabled because two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Result<std::string> readAll(int fd, const std::filesystem::path& file, size_t size) {
    std::string bytes(size, '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before any data was read; the same read is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ownFileError(OwnFileError::unreadable, file,
                                std::string("cannot be read: ") + std::strerror(errno));
        }
        // The file became shorter after its size was taken; the resize below drops the unfilled
        // zero bytes.
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

Result<OwnFile> readOwnFile(const std::filesystem::path& file) {
    // Not blocking, so that a pipe put in the file's place cannot hold the open.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        // A missing file has its own code, so callers can tell it from one that exists but cannot
        // be used.
        if (errno == ENOENT) {
            return ownFileError(OwnFileError::missing, file, "is missing");
        }
        return ownFileError(OwnFileError::unreadable, file,
                            errno == ELOOP
                                ? "is a link, not a file of its own"
                                : std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return ownFileError(OwnFileError::unreadable, file, "is not a regular file");
    }
    if (info.st_uid != ::geteuid()) {
        return ownFileError(OwnFileError::notOwn, file, "belongs to another user");
    }
    // Checked before readAll allocates a buffer of this size. A file of exactly 4 MiB still
    // passes.
    if (info.st_size > largestFile) {
        return ownFileError(OwnFileError::tooLarge, file, "is too large");
    }
    auto bytes = readAll(fd.get(), file, static_cast<size_t>(info.st_size));
    if (!bytes) {
        return bytes.error();
    }
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return OwnFile{std::move(*bytes), info.st_mode & 07777};
}

} // namespace platform
