/*
 * Opens a store file by descriptor, makes it private, and remembers its device and inode so that a
 * later check can tell whether a path still leads to it. The checks and the change of mode in open
 * act on the descriptor, not the name, so they concern the very file that was opened. The object
 * owns the descriptor, and a move hands it over.
 */
#include "payment/catalogue/PrivateStoreFile.h"

#include "payment/catalogue/SqliteConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace payment::catalogue {

namespace {

constexpr mode_t kOwnerOnly = 0600;

platform::Error refused(const std::filesystem::path& path, const std::string& why) {
    return storeError(StoreErrorOpen, "the store file " + path.string() + " " + why);
}

} // namespace

platform::Result<PrivateStoreFile> PrivateStoreFile::open(const std::filesystem::path& path,
                                                          bool create) {
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
    int fd = ::open(path.c_str(), flags, kOwnerOnly);
    if (fd < 0) {
        if (errno == ENOENT && !create) {
            return PrivateStoreFile();
        }
        return refused(path, errno == ELOOP
                                 ? "is a symbolic link"
                                 : std::string("cannot be opened: ") + std::strerror(errno));
    }
    // Ownership is taken before the checks, so each early return below closes the descriptor.
    PrivateStoreFile file(fd, 0, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return refused(path, "cannot be read");
    }
    if (!S_ISREG(info.st_mode)) {
        return refused(path, "is not a regular file");
    }
    // The mask also covers the set-id and sticky bits. A file already at exactly 0600 is left
    // untouched.
    if ((info.st_mode & 07777) != kOwnerOnly && ::fchmod(fd, kOwnerOnly) != 0) {
        return refused(path, "cannot be made private");
    }
    file.device_ = info.st_dev;
    file.inode_ = info.st_ino;
    return file;
}

// The source is left with -1, so that only one of the two objects closes the descriptor.
PrivateStoreFile::PrivateStoreFile(PrivateStoreFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(other.device_), inode_(other.inode_) {}

PrivateStoreFile& PrivateStoreFile::operator=(PrivateStoreFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

PrivateStoreFile::~PrivateStoreFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

platform::Result<void> PrivateStoreFile::checkStillAt(const std::filesystem::path& path) const {
    struct stat info {};
    // lstat reports a link itself, where stat would report the file it leads to.
    if (::lstat(path.c_str(), &info) != 0) {
        return refused(path, "is gone");
    }
    if (S_ISLNK(info.st_mode)) {
        return refused(path, "is a symbolic link");
    }
    // An inode number is unique only within its device, so both are compared.
    if (info.st_dev != device_ || info.st_ino != inode_) {
        return refused(path, "was replaced while it was opened");
    }
    return {};
}

} // namespace payment::catalogue
