// Peak memory of printing a tall receipt: reads a PNG file and turns it into ESC/POS raster bytes
// row by row, at its own width or (--page) redrawn 384 dots wide as the page's prints are. Prints
// the PNG and output sizes, the growth of the process's peak resident memory over what it held
// before reading the file, and the bound 1.5 x (PNG + output) + 10 MB; fails above the bound or
// when the bytes do not print every row of the picture.

#include "platform/graphics/PngRows.h"
#include "platform/graphics/ScaledRows.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr int64_t kPageWidth = 384;
constexpr double kMegabyte = 1024.0 * 1024.0;

// The process's peak resident memory in bytes, from /proc.
long long peakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return 0;
}

// Rows printed, read back from the ESC/POS band headers and feeds.
int64_t printedRows(const platform::Bytes& commands) {
    int64_t rows = 0;
    for (size_t i = 0; i + 2 < commands.size();) {
        if (commands[i] == 0x1D && commands[i + 1] == 0x76 && i + 8 <= commands.size()) {
            int64_t width = commands[i + 4] | commands[i + 5] << 8;
            int64_t band = commands[i + 6] | commands[i + 7] << 8;
            rows += band;
            i += 8 + static_cast<size_t>(width * band);
        } else if (commands[i] == 0x1B && commands[i + 1] == 0x4A) {
            rows += commands[i + 2];
            i += 3;
        } else {
            return -1;
        }
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    bool page = argc == 3 && std::strcmp(argv[1], "--page") == 0;
    if (argc != 2 && !page) {
        std::fprintf(stderr, "usage: raster_memory [--page] FILE.png\n");
        return 2;
    }
    long long before = peakResident();
    std::ifstream file(argv[argc - 1], std::ios::binary);
    platform::Bytes png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    size_t pngSize = png.size();
    auto image = platform::PngRows::open(std::move(png));
    if (!image) {
        std::fprintf(stderr, "raster_memory: %s\n", image.error().description.c_str());
        return 1;
    }
    int64_t height =
        page ? (*image)->height() * kPageWidth / (*image)->width() : (*image)->height();
    std::optional<platform::ScaledRows> scaled;
    platform::PixelRows* rows = image->get();
    if (page) {
        rows = &scaled.emplace(**image, kPageWidth, height);
    }
    platform::Bytes commands;
    {
        SCBBitmapConverter converter(*rows, false);
        SCBBitmap::appendEscPos(commands, converter, 0, true);
    }
    long long peak = peakResident();
    double growth = static_cast<double>(peak - before) / kMegabyte;
    double bound = 1.5 * static_cast<double>(pngSize + commands.size()) / kMegabyte + 10.0;
    bool rowsRight = printedRows(commands) == height;
    std::printf("{\"png_mb\": %.2f, \"output_mb\": %.2f, \"peak_mb\": %.2f, \"growth_mb\": %.2f, "
                "\"bound_mb\": %.2f, \"rows_right\": %s}\n",
                static_cast<double>(pngSize) / kMegabyte,
                static_cast<double>(commands.size()) / kMegabyte,
                static_cast<double>(peak) / kMegabyte, growth, bound, rowsRight ? "true" : "false");
    return growth < bound && rowsRight && !(*image)->failed() ? 0 : 1;
}
