#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string_view>

namespace platform {

// Replaces the file's contents as one step: the text goes to a temporary file beside it, is
// flushed to disk and renamed over the file. Missing parent folders are created.
Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

} // namespace platform
