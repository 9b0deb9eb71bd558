// The initial catalogue download at 100, 10,000 and 100,000 products (one price each, twenty
// to a shelf), stored once through the catalogue store and once through plain SQLite on the
// schema the store creates (WAL, synchronous FULL, foreign keys, one transaction). Prints each
// time, their ratio, and the growth of the process's peak resident memory per product while
// the store's download ran. Takes an optional list of sizes instead.

#include "bench/catalogue/Downloads.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A line of /proc/self/status in bytes ("VmHWM:", "VmRSS:").
long long statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoll(line.substr(field.size())) * 1024;
        }
    }
    return 0;
}

// Starts the peak anew at what the process holds now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Run {
    double seconds = 0;
    long long peakGrowth = 0;
    bool stored = false;
};

Run measure(const std::function<bool(const std::filesystem::path&)>& download,
            const std::filesystem::path& file) {
    resetPeak();
    long long before = statusBytes("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    Run run;
    run.stored = download(file);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakGrowth = statusBytes("VmHWM:") - before;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {100, 10000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            sizes.push_back(std::stoul(argv[i]));
        }
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("catalogue-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%9s %12s %12s %7s %16s\n", "products", "store (s)", "sqlite (s)", "ratio",
                "store peak/prod");
    bool failed = false;
    for (std::size_t size : sizes) {
        bench::DownloadCatalogue catalogue = bench::DownloadCatalogue::ofProducts(size);
        std::string name = std::to_string(size);
        Run plain = measure(
            [&](const std::filesystem::path& file) {
                return bench::downloadThroughSqlite(catalogue, file);
            },
            folder / ("plain-" + name + ".sqlite"));
        Run store = measure(
            [&](const std::filesystem::path& file) {
                return bench::downloadThroughStore(catalogue, file);
            },
            folder / ("store-" + name + ".sqlite"));
        failed = failed || !plain.stored || !store.stored;
        std::printf("%9zu %12.4f %12.4f %6.2fx %13.0f B%s\n", size, store.seconds, plain.seconds,
                    store.seconds / plain.seconds,
                    static_cast<double>(store.peakGrowth) / static_cast<double>(size),
                    store.stored && plain.stored ? "" : "  (a download failed)");
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
