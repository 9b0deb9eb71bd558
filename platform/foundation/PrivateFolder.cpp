/*
 * Creates the folders leading to a private file and checks that other users cannot tamper with it
 * there. Creation and check can be called separately; preparePrivateFolder runs both. Failures
 * share one error code and differ only in their message.
 */
#include "platform/foundation/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

Error folderError(const std::filesystem::path& file, const std::string& why) {
    return Error(privateFolderErrorDomain, 1, "Cannot keep " + file.string() + " private: " + why);
}

// A bare file name has no parent path, so the current folder stands in for it.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace

Result<void> checkPrivateFolder(const std::filesystem::path& file) {
    auto folder = folderOf(file);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return folderError(file, "its folder " + folder.string() + " is missing.");
    }
    // The sticky bit stops others from removing or renaming our file in a shared folder: mode 0775
    // is refused, 1777 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
        return folderError(file, "others can write in " + folder.string() + ".");
    }
    // A file or link put there by someone else, or while the folder was open, is not ours to
    // read or replace, whatever the folder's mode is now.
    struct stat own {};
    // lstat looks at a link itself, not its target. A file that does not exist yet passes.
    if (::lstat(file.c_str(), &own) == 0 && (!S_ISREG(own.st_mode) || own.st_uid != ::geteuid())) {
        return folderError(file,
                           "it is a link or belongs to someone else in " + folder.string() + ".");
    }
    return {};
}

Result<void> createPrivateFolders(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> missing;
    // Climbs until a folder exists, which "/" or "." ends at the latest, collecting the deepest
    // folder first.
    for (auto folder = folderOf(file); !std::filesystem::exists(folder);
         folder = folderOf(folder)) {
        missing.push_back(folder);
    }
    // Goes in reverse, since a parent must exist before its child. EEXIST is accepted because
    // another process may have created the folder meanwhile.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            return folderError(file, "cannot create " + it->string() + ": " + std::strerror(errno));
        }
    }
    return {};
}

Result<void> preparePrivateFolder(const std::filesystem::path& file) {
    // Creation comes first, because the check fails on a missing folder.
    if (auto created = createPrivateFolders(file); !created) {
        return created;
    }
    return checkPrivateFolder(file);
}

} // namespace platform
