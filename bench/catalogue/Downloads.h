#pragma once

#include "bench/catalogue/DownloadCatalogue.h"

#include <filesystem>

namespace bench {

// What reading the catalogue back gave: every product with its shelf, VAT rate and prices.
// Both sides sum the same fields, so equal sums show they read the same catalogue.
struct ReadBack {
    bool ok = false;
    std::size_t products = 0;
    double sum = 0;
};

// Through the store's own classes: the download's writer from the back end's records, the
// save, and a fresh context reading every product and following its relations.
bool writeThroughStore(const DownloadCatalogue& catalogue, const std::filesystem::path& file);
ReadBack readThroughStore(const std::filesystem::path& file);
// A re-download of the same catalogue into a store that holds it, while the main context holds
// every product: answers the longest single turn the main context spent taking the save in,
// in seconds, or a negative number when it failed.
double redownloadThroughStore(const DownloadCatalogue& catalogue,
                              const std::filesystem::path& file);

// Through plain SQLite on the schema and pragmas the store uses: one prepared INSERT per row in
// one transaction, and one join reading the catalogue back.
bool writeThroughSqlite(const DownloadCatalogue& catalogue, const std::filesystem::path& file);
ReadBack readThroughSqlite(const std::filesystem::path& file);

} // namespace bench
