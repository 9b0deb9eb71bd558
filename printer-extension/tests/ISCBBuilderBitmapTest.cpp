/*
 * Checks that the image calls of the builder convert a cairo surface and pass the right size,
 * position and compression flag to the raster step. A recording builder replaces that last step
 * with a short trace, while the conversion before it and the alignment commands around it are the
 * real ones. Each row makes one call through the base interface and gives the expected trace. The
 * pixels play no part, since the trace holds no image data.
 */
#include "printer-extension/OnyxPRNTBuilderImpl.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"

#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using platform::hexString;

// Records what the raster primitive receives: 'R', the converted width and height, the position
// and the compression flag, one byte each.
class RasterRecordingBuilder : public OnyxPRNTBuilderImpl {
public:
    using OnyxPRNTBuilderImpl::appendBitmap;
    // The image forms end in this overload, so overriding it is enough to observe them. Declaring
    // it hides the inherited overloads of the same name, hence the using-declaration above.
    void appendBitmap(const SCBBitmapConverter& converter, int64_t position,
                      bool compression) override {
        for (int64_t value : {int64_t{'R'}, converter.width(), converter.height(), position,
                              int64_t{compression}}) {
            // The cast keeps the low eight bits, so sizes and positions in the rows must stay
            // below 256 to be told apart.
            appendRawByte(static_cast<uint8_t>(value));
        }
    }
};

// Owns the surface and releases it through cairo. The sides differ, so a swap of width and height
// shows in the trace.
struct Surface {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image{
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 8), cairo_surface_destroy};
};

struct ImageFormCase {
    std::string name;
    std::function<void(ISCBBuilder&, cairo_surface_t*)> append;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// row type.
void PrintTo(const ImageFormCase& row, std::ostream* out) {
    *out << row.name;
}

class ImageForm : public ::testing::TestWithParam<ImageFormCase> {};

TEST_P(ImageForm, ConvertsThenHandsTheRasterPrimitiveItsPositionAndCompression) {
    Surface surface;
    RasterRecordingBuilder builder;
    GetParam().append(builder, surface.image.get());
    EXPECT_EQ(hexString(builder.commands()),
              hexString(platform::bytesFromHex(GetParam().expected)));
}

// A 16 x 8 image: its own width keeps 16 x 8, 32 dots with both-scale doubles the height, a
// quarter turn swaps the sides before the width is applied.
const ImageFormCase kImageForms[] = {
    {"Plain", [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmap(i, false); },
     "52 10 08 00 01"},
    {"PlainRotated", [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmap(i, false, 1); },
     "52 08 10 00 01"},
    {"PlainWidth", [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmap(i, true, 32, true); },
     "52 20 10 00 01"},
    {"PlainAll", [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmap(i, false, 32, false, 0); },
     "52 20 08 00 01"},
    {"AbsolutePosition",
     [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmapWithAbsolutePosition(i, false, 40); },
     "52 10 08 28 01"},
    {"AbsolutePositionRotated",
     [](ISCBBuilder& b, cairo_surface_t* i) {
         b.appendBitmapWithAbsolutePosition(i, false, 1, 40);
     },
     "52 08 10 28 01"},
    {"AbsolutePositionWidth",
     [](ISCBBuilder& b, cairo_surface_t* i) {
         // Scaling 16 x 8 to 32 dots doubles both sides: 20 10, then position 40 as 28.
         b.appendBitmapWithAbsolutePosition(i, false, 32, true, 40);
     },
     "52 20 10 28 01"},
    {"AbsolutePositionAll",
     [](ISCBBuilder& b, cairo_surface_t* i) {
         // The quarter turn makes the image 8 x 16; widening it to 32 is a factor of 4, so the
         // height becomes 64, or 40 in hex.
         b.appendBitmapWithAbsolutePosition(i, false, 32, true, 1, 40);
     },
     "52 20 40 28 01"},
    {"Alignment",
     [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmapWithAlignment(i, false, 1); },
     "1B 1D 61 31 52 10 08 00 00 1B 1D 61 30"},
    {"AlignmentRotated",
     [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmapWithAlignment(i, false, 1, 2); },
     "1B 1D 61 32 52 08 10 00 00 1B 1D 61 30"},
    {"AlignmentWidth",
     [](ISCBBuilder& b, cairo_surface_t* i) { b.appendBitmapWithAlignment(i, false, 32, true, 2); },
     "1B 1D 61 32 52 20 10 00 00 1B 1D 61 30"},
    {"AlignmentAll",
     [](ISCBBuilder& b, cairo_surface_t* i) {
         // The alignment forms pass position 0 and compression off, where the other forms pass it
         // on. The alignment command comes first, and 1B 1D 61 30 afterwards restores the default
         // for later output.
         b.appendBitmapWithAlignment(i, false, 32, true, 1, 2);
     },
     "1B 1D 61 32 52 20 40 00 00 1B 1D 61 30"},
};
INSTANTIATE_TEST_SUITE_P(ISCBBuilder, ImageForm, ::testing::ValuesIn(kImageForms),
                         [](const auto& info) { return info.param.name; });

} // namespace
