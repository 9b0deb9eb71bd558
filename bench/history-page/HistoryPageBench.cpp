// A page of the transaction history of 100 and of 10,000 rows, decoded from its text and read
// once into the history records and once into plain structs by the same JSON parser. Prints the
// best time of each out of several runs, their ratio, and the heap each holds per row once read
// (beyond the decoded page). Takes an optional list of sizes instead.

#include "bench/history-page/HeapCount.h"
#include "bench/history-page/HistoryPage.h"
#include "bench/history-page/PlainRows.h"

#include "payment/model/KLVJSHistoryListResponse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    double bytesPerRow = 0;
    std::size_t rows = 0;
};

// `read` decodes the text and reads it; it answers how many rows it kept and the heap its rows
// hold beyond the decoded page.
using Reader = std::function<std::size_t(const std::string& text, std::size_t& rowBytes)>;

Run best(const Reader& read, const std::string& text, std::size_t size, int runs) {
    Run out;
    out.seconds = 1e9;
    for (int i = 0; i < runs; ++i) {
        std::size_t rowBytes = 0;
        auto start = std::chrono::steady_clock::now();
        out.rows = read(text, rowBytes);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out.seconds = std::min(out.seconds, seconds);
        out.bytesPerRow = static_cast<double>(rowBytes) / static_cast<double>(size);
    }
    return out;
}

std::size_t readRecords(const std::string& text, std::size_t& rowBytes) {
    auto page = payment::Json::parse(text);
    std::size_t decoded = bench::heapBytesInUse();
    auto records = payment::KLVJSHistoryListResponse::initWithJson(page);
    rowBytes = bench::heapBytesInUse() - decoded;
    return records ? records->items().size() : 0;
}

std::size_t readPlain(const std::string& text, std::size_t& rowBytes) {
    auto page = nlohmann::json::parse(text);
    std::size_t decoded = bench::heapBytesInUse();
    auto rows = bench::plainRowsOf(page);
    rowBytes = bench::heapBytesInUse() - decoded;
    return rows.size();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {100, 10000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            sizes.push_back(std::stoul(argv[i]));
        }
    }
    std::printf("%7s %13s %13s %7s %15s %15s\n", "rows", "records (ms)", "structs (ms)", "ratio",
                "records B/row", "structs B/row");
    bool failed = false;
    for (std::size_t size : sizes) {
        std::string text = bench::historyPageText(size);
        int runs = static_cast<int>(std::clamp<std::size_t>(200000 / size, 5, 500));
        Run records = best(&readRecords, text, size, runs);
        Run plain = best(&readPlain, text, size, runs);
        bool complete = records.rows == size && plain.rows == size;
        failed = failed || !complete;
        std::printf("%7zu %13.3f %13.3f %6.2fx %15.0f %15.0f%s\n", size, records.seconds * 1e3,
                    plain.seconds * 1e3, records.seconds / plain.seconds, records.bytesPerRow,
                    plain.bytesPerRow, complete ? "" : "  (rows were lost)");
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
