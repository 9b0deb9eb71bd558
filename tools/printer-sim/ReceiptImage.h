#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printersim {

struct Command;

// The paper as the printer has printed it: raster rows placed at the current position, and
// blank rows for feeds.
class ReceiptImage {
public:
    void addRows(int bytesPerRow, const std::vector<uint8_t>& rows);
    void feed(int dots);
    void setPosition(int dots) { position_ = dots; }
    // Draws a decoded raster band, feed or position; false for every other command.
    bool draw(const Command& command);

    int width() const { return width_; }
    int height() const { return int(rows_.size()); }
    bool isBlack(int x, int y) const;

    // White paper, black dots; false when the file cannot be written.
    bool writePng(const std::string& path) const;

private:
    std::vector<std::vector<bool>> rows_;
    int position_ = 0;
    int width_ = 0;
};

} // namespace printersim
