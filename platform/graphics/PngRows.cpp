/*
 * Decodes a PNG held in memory through libpng into grey or premultiplied ARGB32 rows. open creates
 * the decoder, and readHeader fixes the size, the format and the conversions before any row is
 * read. nextRow then decodes one row a call, or on its first call has readAll decode the whole of
 * an interlaced picture. libpng reports errors by a long jump, so readHeader, readOneRow and
 * readImage each set their own landing point and turn the jump into false.
 */
#include "platform/graphics/PngRows.h"

#include <png.h>

#include <cstring>
#include <new>

namespace platform {

// Borrows the bytes from the PngRows that owns it. The destructor also copes with a half-made
// state, since libpng accepts null pointers there.
struct PngRows::Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const Bytes* bytes = nullptr;
    size_t offset = 0;

    ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
};

namespace {

// An interlaced picture is held whole; beyond this it is refused rather than allocated.
constexpr size_t kMaxWholePicture = size_t{1} << 28;

// Damaged data ends the read quietly: the caller reports it once, as a value.
void onError(png_structp png, png_const_charp) {
    // Must not return to libpng. It lands at the latest setjmp, so that function must still be
    // running.
    png_longjmp(png, 1);
}

// Replaces libpng's default, which prints warnings to standard error.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, size_t length) {
    auto* decoder = static_cast<PngRows::Decoder*>(png_get_io_ptr(png));
    if (decoder->bytes->size() - decoder->offset < length) {
        // Does not return, so the copy below never runs past the end.
        png_error(png, "the PNG data ends early");
    }
    std::memcpy(out, decoder->bytes->data() + decoder->offset, length);
    decoder->offset += length;
}

// The libpng calls that may jump back on an error, each alone in a function whose frame holds
// nothing that needs destroying.
bool readOneRow(png_structp png, uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_row(png, row, nullptr);
    return true;
}

bool readImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

// The same rounding as cairo's PNG reader, so both readers give the same words.
inline uint8_t multiply(unsigned alpha, unsigned colour) {
    // Divides by 255 with rounding, without a division: alpha 128 and colour 255 give t = 32768,
    // and (32768 + 128) >> 8 = 128.
    unsigned t = alpha * colour + 0x80;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Bytes blue, green, red, alpha (one ARGB32 word in memory) premultiplied in place.
void premultiplyRow(uint8_t* row, int64_t width) {
    for (int64_t x = 0; x < width; ++x, row += 4) {
        unsigned alpha = row[3];
        if (alpha == 0) {
            std::memset(row, 0, 4);
        } else if (alpha != 255) {
            row[0] = multiply(alpha, row[0]);
            row[1] = multiply(alpha, row[1]);
            row[2] = multiply(alpha, row[2]);
        }
    }
}

} // namespace

PngRows::PngRows(Bytes png) : png_(std::move(png)), decoder_(std::make_unique<Decoder>()) {}

PngRows::~PngRows() = default;

Result<std::unique_ptr<PngRows>> PngRows::open(Bytes png) {
    std::unique_ptr<PngRows> rows(new PngRows(std::move(png)));
    Decoder& d = *rows->decoder_;
    // The address stays good because the object is on the heap and cannot be copied.
    d.bytes = &rows->png_;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    d.info = d.png != nullptr ? png_create_info_struct(d.png) : nullptr;
    if (d.info == nullptr || !rows->readHeader()) {
        return Error("platform.graphics.png", -1, "the bytes hold no readable PNG");
    }
    return rows;
}

bool PngRows::readHeader() {
    png_structp png = decoder_->png;
    png_infop info = decoder_->info;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, decoder_.get(), readBytes);
    // Every chunk's CRC already guards the compressed data; zlib's own checksum only repeats it.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    // Depth and type are those of the file, read before the conversions below change them.
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    // The palette type has the colour bit set, so a palette picture counts as colour even if its
    // entries are all grey.
    bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (grey && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (transparency) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (depth < 8) {
        png_set_packing(png);
    }
    // Gives the number of passes: 7 for an interlaced file, otherwise 1.
    interlaced_ = png_set_interlace_handling(png) > 1;
    format_ = grey && !alpha ? PixelFormat::Grey8 : PixelFormat::Argb32;
    if (format_ == PixelFormat::Argb32) {
        if (grey) {
            png_set_gray_to_rgb(png);
        }
        // Blue first and alpha or 0xFF last is how a little-endian machine stores the word
        // 0xAARRGGBB.
        png_set_bgr(png);
        if (!alpha) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        }
    }
    premultiply_ = alpha;
    // From here on libpng reports the row size after the conversions.
    png_read_update_info(png, info);
    width_ = png_get_image_width(png, info);
    height_ = png_get_image_height(png, info);
    // The row buffers are sized by this product, so a different row size in libpng would make it
    // write past them or leave a part unfilled.
    return png_get_rowbytes(png, info) == static_cast<size_t>(width_ * bytesPerPixel(format_));
}

bool PngRows::readAll() {
    size_t rowBytes = static_cast<size_t>(width_ * bytesPerPixel(format_));
    // The limit is 2^28 bytes: 8192 x 8192 pixels of 4 bytes just reach it and are still accepted.
    if (rowBytes * static_cast<size_t>(height_) > kMaxWholePicture) {
        return false;
    }
    std::vector<png_bytep> pointers;
    try {
        rows_.resize(rowBytes * static_cast<size_t>(height_));
        pointers.resize(static_cast<size_t>(height_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t y = 0; y < pointers.size(); ++y) {
        // Taken only after rows_ has its final size, as a resize may move the buffer.
        pointers[y] = rows_.data() + y * rowBytes;
    }
    return readImage(decoder_->png, pointers.data());
}

const uint8_t* PngRows::nextRow() {
    if (failed_ || next_ >= height_) {
        return nullptr;
    }
    size_t rowBytes = static_cast<size_t>(width_ * bytesPerPixel(format_));
    uint8_t* row = nullptr;
    if (interlaced_) {
        // Only the first call decodes; later ones find the picture in rows_.
        failed_ = next_ == 0 && !readAll();
        row = failed_ ? nullptr : rows_.data() + static_cast<size_t>(next_) * rowBytes;
    } else {
        rows_.resize(rowBytes);
        failed_ = !readOneRow(decoder_->png, rows_.data());
        row = failed_ ? nullptr : rows_.data();
    }
    if (row != nullptr && premultiply_) {
        // Done as a row is handed out, which happens once for each row, so none is multiplied
        // twice.
        premultiplyRow(row, width_);
    }
    ++next_;
    return row;
}

} // namespace platform
