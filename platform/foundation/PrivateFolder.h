#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>

namespace platform {

inline constexpr const char* privateFolderErrorDomain = "app.till.private-folder";

// Whether a private file may live at `file`: its folder is nobody else's to change (no group or
// other write) or a sticky folder such as /tmp, and the file, when there, is a regular file of
// ours, not a link. The folder's mode is never changed.
Result<void> checkPrivateFolder(const std::filesystem::path& file);

// Creates the missing folders of `file` with mode 0700; folders that were there keep their mode.
Result<void> createPrivateFolders(const std::filesystem::path& file);

// Creates the missing folders as above, then checks the folder as `checkPrivateFolder` does.
Result<void> preparePrivateFolder(const std::filesystem::path& file);

} // namespace platform
