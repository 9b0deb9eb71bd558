/*
 * Encodes test images in each raster form, decodes the bytes with rasterdecoder and requires the
 * same black dots as the converter that fed the encoder. The main test runs over every pair from
 * kForms and kImages, with compression on and off. A separate test covers rows shifted by a
 * position. Unlike fixed hex, this leaves a form free to choose other bytes as long as the printed
 * picture stays the same.
 */
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/tests/RasterDecoder.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <gtest/gtest.h>

namespace {

using rasterdecoder::Form;

struct FormCase {
    const char* name;
    Form form;
    // Dots of the image from this column on must not be printed, so a form that fails to cut there
    // also fails the comparison.
    int64_t maxWidth;
    void (*append)(platform::Bytes&, const ARGBBitmap&, int64_t, bool);
};

// Drops the fifth parameter so that the function fits the append pointer in FormCase; false
// selects the output framed by a print area.
void appendMobile(platform::Bytes& out, const ARGBBitmap& c, int64_t p, bool compression) {
    SCBBitmap::appendEscPosMobile(out, c, p, compression, false);
}

const FormCase kForms[] = {
    {"OnyxPRNT", Form::OnyxPRNT, 1024, SCBBitmap::appendOnyxPRNT},
    {"OnyxPRNTL", Form::OnyxPRNTL, 1024, SCBBitmap::appendOnyxPRNTL},
    {"OnyxLine", Form::OnyxLine, 1024, SCBBitmap::appendOnyxLine},
    {"OnyxGraphic", Form::OnyxGraphic, 1024, SCBBitmap::appendOnyxGraphic},
    {"EscPos", Form::EscPos, 1024, SCBBitmap::appendEscPos},
    {"EscPosPageMode", Form::EscPosPageMode, 1024, SCBBitmap::appendEscPosPageMode},
    {"EscPosMobile", Form::EscPosMobile, 1024, appendMobile},
    {"OnyxDotImpact", Form::OnyxDotImpact, 255, SCBBitmap::appendOnyxDotImpact},
};

struct ImageCase {
    const char* name;
    CairoImage (*make)();
    bool diffusion;
};

// Sizes are chosen to leave partial bytes and bands: 203 dots is 25 bytes and 3 bits, and 77 rows
// divide by neither 8 nor 24. The 2000-dot image has to be cut at maxWidth. In the sparse one each
// row holds only one or two dots.
const ImageCase kImages[] = {
    {"receipt", [] { return testimages::receipt(384, 150); }, false},
    {"photo dithered", [] { return testimages::photo(203, 77); }, true},
    {"wider than the head", [] { return testimages::receipt(2000, 40); }, false},
    {"sparse",
     [] {
         return testimages::blackWhere(
             100, 90, [](int64_t x, int64_t y) { return (x * 7 + y * 13) % 97 == 0; });
     },
     false},
};

class RasterRoundTrip : public testing::TestWithParam<std::tuple<FormCase, ImageCase>> {};

// A printer reading the bytes back sees exactly the converter's black dots.
TEST_P(RasterRoundTrip, PrintsTheConvertersPicture) {
    const auto& [form, imageCase] = GetParam();
    CairoImage image = imageCase.make();
    // The converter is both the encoder's input and the expected picture, so dithering happens
    // before the comparison and cannot cause a mismatch.
    SCBBitmapConverter converter(image.get(), imageCase.diffusion, -1, true, 0);
    for (bool compression : {true, false}) {
        platform::Bytes bytes;
        form.append(bytes, converter, 0, compression);
        rasterdecoder::Picture picture = rasterdecoder::decode(bytes, form.form);
        EXPECT_EQ(rasterdecoder::compare(picture, converter, form.maxWidth), "")
            << form.name << " " << imageCase.name << " compression " << compression;
    }
}

INSTANTIATE_TEST_SUITE_P(FormsAndImages, RasterRoundTrip,
                         testing::Combine(testing::ValuesIn(kForms), testing::ValuesIn(kImages)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             for (char& c : name) {
                                 // GoogleTest does not accept spaces in parameter names, so "photo
                                 // dithered" becomes photo_dithered. The cast is needed because
                                 // isalnum is undefined for negative values.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(RasterRoundTripPosition, GraphicRowsCarryTheOffset) {
    CairoImage image = testimages::receipt(300, 40);
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    // Positions 1, 3 and 9 shift within bytes, by 1, 3 and 8 + 1 dots; 100 is 12 bytes and 4 dots.
    for (int64_t position : {1, 3, 9, 100}) {
        platform::Bytes bytes;
        SCBBitmap::appendOnyxGraphic(bytes, converter, position, true);
        rasterdecoder::Picture picture = rasterdecoder::decode(bytes, Form::OnyxGraphic);
        EXPECT_EQ(rasterdecoder::compare(picture, converter, 1024 - position, position), "")
            << position;
    }
}

} // namespace
