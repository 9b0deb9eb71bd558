#pragma once

#include "bench/catalogue/DownloadCatalogue.h"

#include <filesystem>

namespace bench {

// Each stores the catalogue into a new store file as the initial download does (an object
// already stored under a back-end id is updated, any other inserted; one transaction) and
// answers false when that failed.

// Through the store's own objects, contexts and save.
bool downloadThroughStore(const DownloadCatalogue& catalogue, const std::filesystem::path& file);
// Through plain SQLite statements on the schema the store creates, with the same pragmas.
bool downloadThroughSqlite(const DownloadCatalogue& catalogue, const std::filesystem::path& file);

} // namespace bench
