/*
 * Converts between PNG data, RGBA buffers, laid-out text and rows of printer dots, with cairo
 * surfaces as the common form. Surfaces that become an Image here pass through adopt, so a failed
 * one turns into null, and width and height report null as 0. Code that touches pixel memory
 * directly flushes the surface before reading and marks it dirty after writing.
 */
#include "app/escpos-printer/ImageHelper.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/PngBytes.h"

#include <cstring>
#include <pango/pangocairo.h>

namespace {
// Finds the row by the stride, which may be larger than width × 4. The word is in the machine's
// byte order with alpha in the top byte, so callers take it apart with shifts. The pixel format
// must use four bytes, and x and y must lie inside the surface.
uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * 4, 4);
    return pixel;
}

constexpr uint32_t kPrintThreshold = 200;
} // namespace

ImageHelper::Image ImageHelper::adopt(cairo_surface_t* surface) {
    // Ownership is taken before the status is tested, so a surface in an error state is released
    // too.
    Image image(surface, cairo_surface_destroy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return image;
}

ImageHelper::Image ImageHelper::imageWithPngData(const platform::Bytes& png) {
    return adopt(platform::createSurfaceFromPngBytes(png));
}

int ImageHelper::width(const Image& image) {
    return image ? cairo_image_surface_get_width(image.get()) : 0;
}

int ImageHelper::height(const Image& image) {
    return image ? cairo_image_surface_get_height(image.get()) : 0;
}

std::vector<uint8_t> ImageHelper::convertUIImageToBitmapRGBA8(const Image& image) {
    if (!image) {
        platform::log("Error getting bitmap pixel data\n");
        return {};
    }
    // Drawing that cairo still holds back must reach memory before the pixels are read.
    cairo_surface_flush(image.get());
    int w = width(image);
    int h = height(image);
    std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixelAt(image.get(), x, y);
            uint8_t* out = &buffer[(static_cast<size_t>(y) * w + x) * 4];
            // The word 0x80402010 is stored as 40 20 10 80: red, green, blue, alpha. The colours
            // stay multiplied by alpha.
            out[0] = (p >> 16) & 0xFF;
            out[1] = (p >> 8) & 0xFF;
            out[2] = p & 0xFF;
            out[3] = (p >> 24) & 0xFF;
        }
    }
    return buffer;
}

ImageHelper::Image ImageHelper::convertBitmapRGBA8ToUIImage(const std::vector<uint8_t>& buffer,
                                                            int w, int h) {
    // A buffer longer than needed is accepted and its tail ignored; a shorter one would be read
    // past its end.
    if (w <= 0 || h <= 0 || buffer.size() < static_cast<size_t>(w) * h * 4) {
        platform::log("Error: Memory not allocated for bitmap");
        return nullptr;
    }
    Image image = adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (!image) {
        platform::log("Error context not created");
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(image.get());
    int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* in = &buffer[(static_cast<size_t>(y) * w + x) * 4];
            // The reverse of the packing in convertUIImageToBitmapRGBA8. The colours must already
            // be multiplied by alpha, as ARGB32 expects.
            uint32_t p =
                (uint32_t(in[3]) << 24) | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
            std::memcpy(data + y * stride + x * 4, &p, 4);
        }
    }
    // Tells cairo that the memory changed behind its back, so it does not use stale copies.
    cairo_surface_mark_dirty(image.get());
    return image;
}

ImageHelper::Image ImageHelper::resizeImageWithNewSize(int w, int h, const Image& image) {
    int oldWidth = width(image);
    int oldHeight = height(image);
    if (oldWidth == 0 || oldHeight == 0 || (oldWidth == w && oldHeight == h)) {
        return image;
    }
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    Image resized = adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (!resized) {
        return nullptr;
    }
    cairo_t* cr = cairo_create(resized.get());
    // The scale must be set before the source, so that the source is drawn in the scaled space.
    // Each axis has its own factor, so the proportions hold only if the caller's sizes keep them.
    cairo_scale(cr, double(w) / oldWidth, double(h) / oldHeight);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return resized;
}

ImageHelper::Image ImageHelper::imageWithText(const std::string& text, int w) {
    if (w <= 0) {
        return nullptr;
    }
    // A layout needs a drawing context before the height of the text is known, so a 1 × 1 surface
    // serves for measuring.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    PangoLayout* layout = pango_cairo_create_layout(measure);
    PangoFontDescription* font = pango_font_description_from_string("Sans 12");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Pango counts in 1/1024 units: a width of 384 is passed as 393216.
    pango_layout_set_width(layout, w * PANGO_SCALE);
    // Breaks between words, and inside a word only when it does not fit on a line by itself.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    Image image =
        adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, std::max(textHeight, 1)));
    if (image) {
        cairo_t* cr = cairo_create(image.get());
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_destroy(cr);
    }
    g_object_unref(layout);
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    return image;
}

std::vector<platform::Bytes> ImageHelper::monochromeRows(const Image& image) {
    int w = width(image);
    int h = height(image);
    // A null image has size 0, so at least one pixel each way is asked for; the test below then
    // returns no rows.
    Image paper =
        adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1)));
    if (!image || !paper) {
        return {};
    }
    cairo_t* cr = cairo_create(paper.get());
    // The order matters: white goes down first and the image over it. A fully transparent pixel
    // then reads red 255 and stays blank, while half-transparent black reads about 127 and prints.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(paper.get());

    std::vector<platform::Bytes> rows;
    int bytesPerRow = w / 8;
    for (int y = 0; y < h; ++y) {
        platform::Bytes row(static_cast<size_t>(bytesPerRow), 0);
        for (int x = 0; x < bytesPerRow * 8; ++x) {
            // Only red is compared, so pure red stays white and pure blue prints black.
            uint32_t red = (pixelAt(paper.get(), x, y) >> 16) & 0xFF;
            if (red <= kPrintThreshold) {
                // Column 10 lands in byte 1 as 0x80 >> 2 = 0x20.
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
