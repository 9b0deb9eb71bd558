#pragma once

#include "platform/foundation/Result.h"

#include <sys/types.h>

#include <filesystem>

namespace payment::catalogue {

// A file of the store (the database, its journals, its lock) held open for its owner alone.
// The store keeps the merchant's sales: a link at its place could send them into any file the
// till may write, and a copy others can read would hand them out.
class PrivateStoreFile {
public:
    // Opens the regular file at `path`, creating it with mode 0600 when `create` is set. A
    // symbolic link is refused, never followed; a file others may read or write is narrowed
    // to 0600. Without `create`, a missing file answers a file that is not open.
    static platform::Result<PrivateStoreFile> open(const std::filesystem::path& path, bool create);

    PrivateStoreFile() = default;
    PrivateStoreFile(PrivateStoreFile&& other) noexcept;
    PrivateStoreFile& operator=(PrivateStoreFile&& other) noexcept;
    ~PrivateStoreFile();
    PrivateStoreFile(const PrivateStoreFile&) = delete;
    PrivateStoreFile& operator=(const PrivateStoreFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Whether `path` still names this very file: not a link to it, not another file put in
    // its place since it was opened. Checked after SQLite opened the path itself.
    platform::Result<void> checkStillAt(const std::filesystem::path& path) const;

private:
    PrivateStoreFile(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}

    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace payment::catalogue
