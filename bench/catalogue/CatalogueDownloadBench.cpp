// The catalogue download at 10,000 and 100,000 products (one price each, twenty to a shelf),
// through the catalogue store's own classes and through plain SQLite with the same schema and
// pragmas, the two sides taking turns. Each round writes the catalogue into a new file and
// reads every product back with its shelf, VAT rate and prices; the best round of each side
// counts. Prints the times, the store's ratio to plain SQLite, the growth of each side's peak
// resident memory per product, how much of the store side's is the back end's records alone,
// and the longest turn the main context spends taking in a re-download of a catalogue it
// already holds. Run it on one core (taskset -c N). Takes an optional round count and list of
// sizes: catalogue_download_bench [rounds] [sizes...].

#include "bench/catalogue/Downloads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <malloc.h>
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

struct Timed {
    double seconds = 0;
    long long peakGrowth = 0;
    bool ok = false;
};

Timed timed(const std::function<bool()>& work) {
    resetPeak();
    long long before = statusBytes("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    Timed run;
    run.ok = work();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakGrowth = statusBytes("VmHWM:") - before;
    return run;
}

// The memory the back end's records of a catalogue take while held: the part of the store
// side's peak that is the download's input rather than the store. Counted in bytes in use, as
// memory freed by earlier rounds would hide them from the resident size.
double recordBytes(const bench::DownloadCatalogue& catalogue) {
    std::size_t before = mallinfo2().uordblks;
    auto records = catalogue.shelfRecords();
    return static_cast<double>(mallinfo2().uordblks - before);
}

// A way of storing and reading the catalogue, and the best of its rounds.
struct Side {
    std::function<bool(const std::filesystem::path&)> write;
    std::function<bench::ReadBack(const std::filesystem::path&)> read;
    std::filesystem::path file;
    double writeSeconds = 1e30;
    double readSeconds = 1e30;
    long long peak = 0;
    bench::ReadBack readBack;
    bool ok = true;
};

void runRound(Side& side) {
    std::filesystem::remove(side.file);
    Timed written = timed([&] { return side.write(side.file); });
    Timed readBack = timed([&] {
        side.readBack = side.read(side.file);
        return side.readBack.ok;
    });
    side.ok = side.ok && written.ok && readBack.ok;
    side.writeSeconds = std::min(side.writeSeconds, written.seconds);
    side.readSeconds = std::min(side.readSeconds, readBack.seconds);
    side.peak = std::max({side.peak, written.peakGrowth, readBack.peakGrowth});
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
        std::filesystem::remove(side.file.string() + suffix);
    }
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::stoi(argv[1]) : 3;
    std::vector<std::size_t> sizes = {10000, 100000};
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i) {
            sizes.push_back(std::stoul(argv[i]));
        }
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("catalogue-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%9s | %9s %9s %6s | %9s %9s %6s | %10s %10s %11s | %12s\n", "products", "store w",
                "sqlite w", "ratio", "store r", "sqlite r", "ratio", "store B/p", "sqlite B/p",
                "records B/p", "main turn");
    bool failed = false;
    for (std::size_t size : sizes) {
        bench::DownloadCatalogue catalogue = bench::DownloadCatalogue::ofProducts(size);
        Side plain{[&](const std::filesystem::path& file) {
                       return bench::writeThroughSqlite(catalogue, file);
                   },
                   bench::readThroughSqlite, folder / "plain.sqlite"};
        Side store{[&](const std::filesystem::path& file) {
                       return bench::writeThroughStore(catalogue, file);
                   },
                   bench::readThroughStore, folder / "store.sqlite"};
        for (int round = 0; round < rounds; ++round) {
            Side& first = round % 2 == 0 ? plain : store;
            runRound(first);
            runRound(&first == &plain ? store : plain);
        }
        std::filesystem::path again = folder / "again.sqlite";
        double turn = bench::writeThroughStore(catalogue, again)
                          ? bench::redownloadThroughStore(catalogue, again)
                          : -1;
        bool same = store.readBack.products == size && plain.readBack.products == size &&
                    store.readBack.sum == plain.readBack.sum;
        bool ok = store.ok && plain.ok && same && turn >= 0;
        failed = failed || !ok;
        double products = static_cast<double>(size);
        std::printf(
            "%9zu | %8.3fs %8.3fs %5.1fx | %8.3fs %8.3fs %5.1fx | %10.0f %10.0f %11.0f | "
            "%10.1fms%s\n",
            size, store.writeSeconds, plain.writeSeconds, store.writeSeconds / plain.writeSeconds,
            store.readSeconds, plain.readSeconds, store.readSeconds / plain.readSeconds,
            static_cast<double>(store.peak) / products, static_cast<double>(plain.peak) / products,
            recordBytes(catalogue) / products, turn * 1000,
            ok ? "" : "  (failed, or the two sides read different catalogues)");
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
