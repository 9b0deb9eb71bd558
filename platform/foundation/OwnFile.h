#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace platform {

inline constexpr const char* ownFileErrorDomain = "app.till.own-file";

// Why a file was not read as the running user's own.
enum class OwnFileError { missing = 1, unreadable = 2, notOwn = 3, tooLarge = 4 };

struct OwnFile {
    std::string bytes;
    mode_t mode = 0;
};

// The bytes of a regular file that belongs to the running user, with its permission bits. The
// file is opened once, without following a link, and checked on the open descriptor: a link or a
// file swapped in between a check by name and the read cannot be taken for ours.
Result<OwnFile> readOwnFile(const std::filesystem::path& file);

} // namespace platform
