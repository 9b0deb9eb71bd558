#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printersim {

struct Command;

// The paper as the printer has printed it: raster rows placed at the current position from the
// line the paper stands at, and blank rows for feeds.
class ReceiptImage {
public:
    // Rows that do not advance the paper are printed over; a feed moves on afterwards.
    void addRows(int bytesPerRow, const std::vector<uint8_t>& rows, bool advance = true);
    void feed(int dots);
    void setPosition(int dots) { position_ = dots; }
    // Draws a decoded raster band, feed or position; false for every other command.
    bool draw(const Command& command);

    int width() const { return width_; }
    // As far as the paper has moved.
    int height() const { return line_; }
    bool isBlack(int x, int y) const;

    // White paper, black dots; false with a console line when the paper is too long for one
    // picture, false when the file cannot be written.
    bool writePng(const std::string& path) const;
    // Starts from a picture written earlier, so new prints go below it; false when the file
    // cannot be read as a PNG.
    bool readPng(const std::string& path);

private:
    std::vector<std::vector<bool>> rows_;
    int position_ = 0;
    int width_ = 0;
    int line_ = 0;
};

} // namespace printersim
