/*
 * Holds the printed paper as rows of dots that grow as printing goes on, and exchanges it with PNG
 * files through cairo. Decoded commands enter through draw(), which places raster bands, feeds or
 * moves the position. line_ is both where the next band starts and the picture's height, so a band
 * that does not advance stays outside the picture until the paper moves past it. Stored rows may
 * be missing or shorter than the paper, and isBlack() reads those places as white.
 */
#include "tools/printer-sim/ReceiptImage.h"

#include "platform/foundation/Log.h"
#include "tools/printer-sim/CommandDecoder.h"

#include <cairo.h>

#include <algorithm>
#include <string>

namespace printersim {

// Dots are only ever set, so printing over a row adds to it. A trailing partial row is dropped: 5
// bytes at 2 per row give two rows.
void ReceiptImage::addRows(int bytesPerRow, const std::vector<uint8_t>& rows, bool advance) {
    if (bytesPerRow <= 0) {
        return;
    }
    int dots = bytesPerRow * 8;
    width_ = std::max(width_, position_ + dots);
    size_t y = size_t(line_);
    for (size_t start = 0; start + size_t(bytesPerRow) <= rows.size();
         start += size_t(bytesPerRow), ++y) {
        if (rows_.size() <= y) {
            rows_.resize(y + 1);
        }
        std::vector<bool>& row = rows_[y];
        row.resize(std::max(row.size(), size_t(position_ + dots)), false);
        for (int x = 0; x < dots; ++x) {
            // The top bit is the leftmost dot: x = 10 takes byte 1 shifted right by 5.
            if ((rows[start + size_t(x / 8)] >> (7 - x % 8)) & 1) {
                row[size_t(position_ + x)] = true;
            }
        }
    }
    if (advance) {
        line_ = int(y);
    }
}

// Stores no rows for the blank paper; a negative feed counts as zero.
void ReceiptImage::feed(int dots) {
    line_ += std::max(dots, 0);
}

bool ReceiptImage::isBlack(int x, int y) const {
    if (y < 0 || y >= height() || size_t(y) >= rows_.size() || x < 0) {
        return false;
    }
    const auto& row = rows_[size_t(y)];
    return size_t(x) < row.size() && row[size_t(x)];
}

bool ReceiptImage::writePng(const std::string& path) const {
    // Paper with nothing on it still gives a white picture of 8 by 1 dots.
    int w = std::max(width_, 8);
    int h = std::max(height(), 1);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // A real printer takes paper of any length; one picture holds at most 32767 rows.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        platform::log("the printed paper is not drawn: " + std::to_string(w) + " x " +
                      std::to_string(h) + " dots is more than one picture can hold");
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may include padding, so the row is found before the cast to
        // pixels.
        auto* line = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            line[x] = isBlack(x, y) ? 0x000000 : 0xFFFFFF;
        }
    }
    // Cairo must be told that the pixels were changed behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(surface);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// The old contents are replaced only once the file has loaded; on failure the receipt stays as it
// was.
bool ReceiptImage::readPng(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_surface_flush(surface);
        width_ = cairo_image_surface_get_width(surface);
        line_ = cairo_image_surface_get_height(surface);
        position_ = 0;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        rows_.assign(size_t(line_), std::vector<bool>(size_t(width_), false));
        for (int y = 0; y < line_; ++y) {
            const auto* line = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < width_; ++x) {
                // Darker than mid-grey counts as a dot, whatever format the file was saved in.
                uint32_t pixel = line[x];
                int grey = int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
                // The channel sum is compared with 384, so 127 in all three is a dot and 128 is
                // white.
                rows_[size_t(y)][size_t(x)] = grey < 3 * 128;
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

bool ReceiptImage::draw(const Command& command) {
    switch (command.kind) {
    case Command::RasterRows:
        addRows(command.bytesPerRow, command.rows, command.advances);
        return true;
    case Command::Feed:
        feed(command.value);
        return true;
    case Command::Position:
        setPosition(command.value);
        return true;
    default:
        return false;
    }
}

} // namespace printersim
