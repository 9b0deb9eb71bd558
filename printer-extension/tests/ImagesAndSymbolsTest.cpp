/*
 * Checks the bytes that the printer builders produce for images and symbols, and the classes that
 * the peripheral factories return. Two parameterised suites pair an emulation with the static
 * encoder its builder should call: the builder's output is compared with the bytes of a direct
 * call, so they test the choice of encoder and its arguments, not the encoding itself. Other tests
 * hold literal bytes, and one decodes the printed raster and reads the symbols back. A builder
 * collects its bytes in call order, so each expected sequence follows the order of the append
 * calls above it.
 */
#include "printer-extension/EscPosBuilderImpl.h"
#include "printer-extension/EscPosMobileBuilderImpl.h"
#include "printer-extension/OnyxPRNTBuilderImpl.h"
#include "printer-extension/PortavoExt.h"
#include "printer-extension/graphics/APSBuilderImpl.h"
#include "printer-extension/graphics/APSWeightParserImpl.h"
#include "printer-extension/graphics/SCBBarcode.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/SCBPdf417.h"
#include "printer-extension/graphics/SCBQrCode.h"
#include "printer-extension/graphics/SCD222BuilderImpl.h"
#include "printer-extension/graphics/tests/RasterDecoder.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <typeindex>

using platform::Bytes;
using platform::bytesOf;
using platform::hexString;

namespace {

// The app's print road: a PNG, decoded, then begin document, the bitmap without diffusion, a
// partial cut with feed and end document.
TEST(ImagePrint, AllBlackReceiptThroughOnyxPRNT) {
    // 0xFF000000 is opaque black in ARGB, so each dot prints and each raster byte below is 0xFF.
    CairoImage drawn = testimages::solid(384, 200, 0xFF000000);
    CairoImage image = decodePngImage(testimages::encodePng(drawn.get()));
    // Stops here when decoding fails, so that a decoder fault is not reported as wrong printer
    // bytes.
    ASSERT_TRUE(image);
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulationOnyxPRNT);
    builder->beginDocument();
    builder->appendBitmap(image.get(), false);
    builder->appendCutPaper(3);
    builder->endDocument();

    Bytes expected{0x1B, 0x40};
    // The 200 rows go out as 25 bands of 8. In each header, 30 00 is the row width in bytes, low
    // byte first (384 dots / 8 = 48), and 08 00 is the number of rows, so 48 * 8 = 384 raster
    // bytes follow it.
    for (int band = 0; band < 25; ++band) {
        Bytes header = platform::bytesFromHex("1B 1D 53 01 30 00 08 00 00");
        expected.insert(expected.end(), header.begin(), header.end());
        expected.insert(expected.end(), 384, 0xFF);
    }
    // The cut is a line feed and then 1B 64 with the argument 3 sent as the character '3' (0x33).
    // It closes the list, so endDocument must add no bytes of its own here.
    expected.insert(expected.end(), {0x0A, 0x1B, 0x64, 0x33});
    // Checks the hand-built list before it is used as the yardstick: 2 start bytes + 25 * (9 +
    // 384) + 4 cut bytes = 9831.
    ASSERT_EQ(expected.size(), 9831u);
    EXPECT_EQ(builder->commands(), expected);
}

// The text is not PNG data, so the bitmap call must contribute nothing, not even a raster header.
// What remains is the document start 1B 40 followed directly by the four cut bytes, which shows
// that a failed image does not stop the rest of the receipt.
TEST(ImagePrint, UndecodableImagePrintsNoRaster) {
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulationOnyxPRNT);
    CairoImage image = decodePngImage(bytesOf("iVBORw0KGgo but not a picture"));
    builder->beginDocument();
    builder->appendBitmap(image.get(), false);
    builder->appendCutPaper(3);
    EXPECT_EQ(hexString(builder->commands()), "1B 40 0A 1B 64 33");
}

using RasterForm = void (*)(Bytes&, const ARGBBitmap&, int64_t, bool);

// Adapts the encoder to RasterForm: appendEscPosMobile takes page mode as a fifth argument, which
// the shared four-argument signature has no room for. This one fixes it to false, its neighbour
// below to true.
void escPosMobile(Bytes& out, const ARGBBitmap& c, int64_t p, bool compression) {
    SCBBitmap::appendEscPosMobile(out, c, p, compression, false);
}
void escPosMobilePage(Bytes& out, const ARGBBitmap& c, int64_t p, bool compression) {
    SCBBitmap::appendEscPosMobile(out, c, p, compression, true);
}

// One emulation with the encoders its builder must use before and after beginPageMode. Both are
// plain function pointers, so an encoder with a different signature needs a wrapper such as
// escPosMobile.
struct BitmapCase {
    PortavoExtEmulation emulation;
    RasterForm outside;
    RasterForm inside; // inside page mode
};

class BuilderRasterForm : public testing::TestWithParam<BitmapCase> {};

// Each builder sends images in its language's raster form, and switches where it has a page mode.
TEST_P(BuilderRasterForm, ImagesUseTheLanguagesRasterForm) {
    const BitmapCase& c = GetParam();
    CairoImage image = testimages::receipt(200, 60);
    // Built from the same image as the builder's call, with settings that have to match those the
    // builder chooses for itself; if the builder's defaults change, this line must change too.
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    for (bool page : {false, true}) {
        // A new builder for each pass keeps the page mode and bytes of one pass out of the other.
        auto builder = PortavoExt::createCommandBuilder(c.emulation);
        if (page) {
            builder->beginPageMode(SCBRect{0, 0, 200, 200}, 0);
        }
        // Entering page mode may write commands of its own. Remembering the length here lets the
        // comparison cover just the bytes that the bitmap call adds.
        size_t before = builder->commands().size();
        builder->appendBitmapWithAbsolutePosition(image.get(), false, 16);
        Bytes sent(builder->commands().begin() + static_cast<long>(before),
                   builder->commands().end());
        // The direct call passes position 16 and compression true. The builder call names no
        // compression, so this also pins down that it compresses by default.
        Bytes expected;
        (page ? c.inside : c.outside)(expected, converter, 16, true);
        EXPECT_EQ(sent, expected) << "emulation " << c.emulation << " page mode " << page;
    }
}

// OnyxPRNT and OnyxPRNTL change to the line form in page mode, and the two EscPos languages to
// their page mode variants. Where both columns name the same encoder, page mode must leave the
// raster form alone. No name generator is given, so the tests are numbered by row, and inserting a
// row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Emulations, BuilderRasterForm,
    testing::Values(BitmapCase{PortavoExtEmulationOnyxPRNT, SCBBitmap::appendOnyxPRNT,
                               SCBBitmap::appendOnyxLine},
                    BitmapCase{PortavoExtEmulationOnyxPRNTL, SCBBitmap::appendOnyxPRNTL,
                               SCBBitmap::appendOnyxLine},
                    BitmapCase{PortavoExtEmulationOnyxLine, SCBBitmap::appendOnyxLine,
                               SCBBitmap::appendOnyxLine},
                    BitmapCase{PortavoExtEmulationOnyxGraphic, SCBBitmap::appendOnyxGraphic,
                               SCBBitmap::appendOnyxGraphic},
                    BitmapCase{PortavoExtEmulationEscPos, SCBBitmap::appendEscPos,
                               SCBBitmap::appendEscPosPageMode},
                    BitmapCase{PortavoExtEmulationEscPosMobile, escPosMobile, escPosMobilePage},
                    BitmapCase{PortavoExtEmulationOnyxDotImpact, SCBBitmap::appendOnyxDotImpact,
                               SCBBitmap::appendOnyxDotImpact}));

// Shares only its name with the fixture above; the parameterised tests are registered under the
// Emulations prefix. The bytes read as: alignment 1 (1B 1D 61 31), a raster of 2 bytes by 1 row,
// the data 80 00, and alignment back to 0 (1B 1D 61 30). The single black dot at the left is the
// top bit of the first byte, hence 80.
TEST(BuilderRasterForm, AlignmentSendsUncompressedRowsBetweenAlignments) {
    CairoImage image = testimages::fromRows({"1000000000000000"});
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulationOnyxPRNT);
    builder->appendBitmapWithAlignment(image.get(), false, 1);
    EXPECT_EQ(hexString(builder->commands()),
              "1B 1D 61 31 1B 1D 53 01 02 00 01 00 00 80 00 1B 1D 61 30");
}

enum class Symbol { Barcode, Pdf417, QrCode };

struct SymbolCase {
    PortavoExtEmulation emulation;
    Symbol symbol;
    // Appends the expected bytes to an empty buffer; an empty body states that the emulation sends
    // nothing for this symbol.
    void (*expected)(Bytes&);
};

class BuilderSymbols : public testing::TestWithParam<SymbolCase> {};

// Used by both the builder calls and the table's lambdas, so the two sides encode the same data.
// Being at namespace scope, they need no capture, and only captureless lambdas convert to the
// function pointer in SymbolCase.
const Bytes kJan = bytesOf("490123456789");
const Bytes kText = bytesOf("till");

// The literal arguments in this switch are repeated in the table rows below; changing them in one
// place alone makes the rows of that symbol fail. No beginDocument is called, so the output holds
// the symbol's bytes and nothing else.
TEST_P(BuilderSymbols, EachLanguageSendsItsSymbolCommands) {
    const SymbolCase& c = GetParam();
    auto builder = PortavoExt::createCommandBuilder(c.emulation);
    switch (c.symbol) {
    case Symbol::Barcode:
        builder->appendBarcodeData(kJan, 3, 1, 40, true);
        break;
    case Symbol::Pdf417:
        builder->appendPdf417Data(kText, 0, 2, 2, 3, 3);
        break;
    case Symbol::QrCode:
        builder->appendQrCodeData(kText, 1, 1, 4);
        break;
    }
    Bytes expected;
    c.expected(expected);
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(hexString(builder->commands()), hexString(expected));
}

// Seven emulations times three symbols, 21 rows. OnyxPRNT, OnyxPRNTL and OnyxLine share one
// encoder per symbol, while the OnyxDotImpact rows expect no output. A new emulation needs a row
// for each symbol.
INSTANTIATE_TEST_SUITE_P(
    EmulationsAndSymbols, BuilderSymbols,
    testing::Values(SymbolCase{PortavoExtEmulationOnyxPRNT, Symbol::Barcode,
                               [](Bytes& b) {
                                   SCBBarcode::appendOnyx(b, kJan, 3, 1, 40, true);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxPRNTL, Symbol::Barcode,
                               [](Bytes& b) {
                                   SCBBarcode::appendOnyx(b, kJan, 3, 1, 40, true);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxLine, Symbol::Barcode,
                               [](Bytes& b) {
                                   SCBBarcode::appendOnyx(b, kJan, 3, 1, 40, true);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxGraphic, Symbol::Barcode,
                               [](Bytes& b) {
                                   // The OnyxGraphic encoders take one argument more than the
                                   // others; the builder's plain call must give the same bytes as
                                   // passing 0 for it.
                                   SCBBarcode::appendOnyxGraphic(b, kJan, 3, 1, 40, true, 0);
                               }},
                    SymbolCase{PortavoExtEmulationEscPos, Symbol::Barcode,
                               [](Bytes& b) {
                                   SCBBarcode::appendEscPos(b, kJan, 3, 1, 40, true);
                               }},
                    SymbolCase{PortavoExtEmulationEscPosMobile, Symbol::Barcode,
                               [](Bytes& b) {
                                   SCBBarcode::appendEscPosMobile(b, kJan, 3, 1, 40, true);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxDotImpact, Symbol::Barcode,
                               [](Bytes&) {
                               }},
                    SymbolCase{PortavoExtEmulationOnyxPRNT, Symbol::Pdf417,
                               [](Bytes& b) {
                                   SCBPdf417::appendOnyx(b, kText, 0, 2, 2, 3, 3);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxPRNTL, Symbol::Pdf417,
                               [](Bytes& b) {
                                   SCBPdf417::appendOnyx(b, kText, 0, 2, 2, 3, 3);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxLine, Symbol::Pdf417,
                               [](Bytes& b) {
                                   SCBPdf417::appendOnyx(b, kText, 0, 2, 2, 3, 3);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxGraphic, Symbol::Pdf417,
                               [](Bytes& b) {
                                   SCBPdf417::appendOnyxGraphic(b, kText, 0, 2, 2, 3, 3, 0);
                               }},
                    SymbolCase{PortavoExtEmulationEscPos, Symbol::Pdf417,
                               [](Bytes& b) {
                                   SCBPdf417::appendEscPos(b, kText, 0, 2, 2, 3, 3);
                               }},
                    SymbolCase{PortavoExtEmulationEscPosMobile, Symbol::Pdf417,
                               [](Bytes& b) {
                                   SCBPdf417::appendEscPosMobile(b, kText, 0, 2, 2, 3, 3);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxDotImpact, Symbol::Pdf417,
                               [](Bytes&) {
                               }},
                    SymbolCase{PortavoExtEmulationOnyxPRNT, Symbol::QrCode,
                               [](Bytes& b) {
                                   SCBQrCode::appendOnyx(b, kText, 1, 1, 4);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxPRNTL, Symbol::QrCode,
                               [](Bytes& b) {
                                   SCBQrCode::appendOnyx(b, kText, 1, 1, 4);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxLine, Symbol::QrCode,
                               [](Bytes& b) {
                                   SCBQrCode::appendOnyx(b, kText, 1, 1, 4);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxGraphic, Symbol::QrCode,
                               [](Bytes& b) {
                                   SCBQrCode::appendOnyxGraphic(b, kText, 1, 1, 4, 0);
                               }},
                    SymbolCase{PortavoExtEmulationEscPos, Symbol::QrCode,
                               [](Bytes& b) {
                                   SCBQrCode::appendEscPos(b, kText, 1, 1, 4);
                               }},
                    SymbolCase{PortavoExtEmulationEscPosMobile, Symbol::QrCode,
                               [](Bytes& b) {
                                   SCBQrCode::appendEscPosMobile(b, kText, 1, 1, 4);
                               }},
                    SymbolCase{PortavoExtEmulationOnyxDotImpact, Symbol::QrCode, [](Bytes&) {
                               }}));

// A raster-only document: the symbols are drawn where the absolute-position forms say, and a
// reader finds each of them in the printed rows.
TEST(OnyxGraphicSymbols, DrawnAtTheirPositionsAndReadBack) {
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulationOnyxGraphic);
    builder->beginDocument();
    // The leading {B selects Code 128 code set B and is not part of the content, so the reader
    // reports just TILL-0042. The last argument, 40, is the horizontal position checked further
    // down.
    builder->appendBarcodeDataWithAbsolutePosition(bytesOf("{BTILL-0042"), 6, 1, 80, false, 40);
    // Leaves blank rows between the symbols so that the reader can tell them apart.
    builder->appendUnitFeed(60);
    builder->appendQrCodeDataWithAbsolutePosition(bytesOf("receipt 0042"), 1, 2, 4, 120);
    builder->appendUnitFeed(60);
    // Two columns: beside a one-column symbol zxing-cpp 1.4's reader fails an assertion while
    // merging its Code 128 findings, which aborts the test program.
    builder->appendPdf417DataWithAbsolutePosition(bytesOf("receipt 0042 total 12.50"), 0, 2, 2, 2,
                                                  3, 60);
    builder->endDocument();

    rasterdecoder::Picture picture =
        rasterdecoder::decode(builder->commands(), rasterdecoder::Form::OnyxGraphic);
    ASSERT_TRUE(picture.ok) << picture.error;
    // Adds a white margin of 40 dots on each side, because barcode readers need a quiet zone
    // around a symbol.
    int64_t width = picture.width() + 80;
    int64_t height = static_cast<int64_t>(picture.rows.size()) + 80;
    // One grey byte per dot, starting as white; the loop sets the printed dots to 0.
    std::vector<uint8_t> luminance(static_cast<size_t>(width * height), 0xFF);
    // Starts beyond the last column, so a picture without black dots fails the position check
    // instead of passing by chance.
    int64_t leftmost = width;
    for (int64_t y = 0; y < static_cast<int64_t>(picture.rows.size()); ++y) {
        for (int64_t x = 0; x < picture.width(); ++x) {
            if (picture.black(x, y)) {
                // Shifts the dot by the margin: the one at x 40, y 0 goes to column 80 of row 40.
                // The leftmost value keeps the unshifted x.
                luminance[static_cast<size_t>((y + 40) * width + x + 40)] = 0;
                leftmost = std::min(leftmost, x);
            }
        }
    }
    // The other two symbols start further right, at 120 and 60, so the smallest x belongs to the
    // barcode.
    EXPECT_EQ(leftmost, 40); // the barcode's first bar
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::QRCode |
                     ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    // ImageView only refers to the pixels, so the luminance buffer has to outlive this call.
    auto results =
        ZXing::ReadBarcodes(ZXing::ImageView(luminance.data(), static_cast<int>(width),
                                             static_cast<int>(height), ZXing::ImageFormat::Lum),
                            hints);
    // A set, because neither the order of the findings nor a symbol reported twice should matter.
    std::set<std::string> found;
    for (const auto& r : results) {
        found.insert(std::string(r.bytes().begin(), r.bytes().end()));
    }
    EXPECT_EQ(found,
              (std::set<std::string>{"TILL-0042", "receipt 0042", "receipt 0042 total 12.50"}));
}

// Compares the dynamic type for equality, so a subclass of Class is rejected, which a dynamic_cast
// would accept. Base must be polymorphic, or typeid would give the static type, and the pointer
// must not be null.
template <typename Class, typename Base> bool isExactly(const std::shared_ptr<Base>& made) {
    const Base& object = *made;
    return std::type_index(typeid(object)) == std::type_index(typeid(Class));
}

TEST(PeripheralFactories, EachGivesItsOneClassWhateverTheArgument) {
    // Zero, a small positive and a negative number stand in for any model: the result must not
    // depend on it.
    for (int64_t model : {int64_t{0}, int64_t{1}, int64_t{-7}}) {
        auto display = PortavoExt::createDisplayCommandBuilder(model);
        EXPECT_TRUE(isExactly<SCD222BuilderImpl>(display));
        EXPECT_TRUE(display->commands().empty());
        auto scale = PortavoExt::createScaleCommandBuilder(model);
        EXPECT_TRUE(isExactly<APSBuilderImpl>(scale));
        auto bcr = PortavoExt::createBcrConnectParser(model);
        EXPECT_TRUE(isExactly<SBcrCPConnectParser>(bcr));
        EXPECT_FALSE(bcr->connect());
        auto displayParser = PortavoExt::createDisplayConnectParser(model);
        EXPECT_TRUE(isExactly<SDCPConnectParser>(displayParser));
        auto scaleParser = PortavoExt::createScaleConnectParser(model);
        EXPECT_TRUE(isExactly<SSCPConnectParser>(scaleParser));
        auto weight = PortavoExt::createScaleWeightParser(model);
        EXPECT_TRUE(isExactly<APSWeightParserImpl>(weight));
    }
    // Both temporaries live until the end of the full expression, so the second object cannot
    // reuse the first one's address and the comparison proves two separate builders.
    EXPECT_NE(PortavoExt::createDisplayCommandBuilder(1),
              PortavoExt::createDisplayCommandBuilder(1));
}

// The display text as the till sends it: the display bytes travel in the printer's frame.
TEST(PeripheralFactories, DisplayTextFrame) {
    // The frame header 1B 1D 42 40 is followed by the payload length, low byte first: 16 00 is 22,
    // the sum of the five commands' 4 + 6 + 6 + 3 + 3 bytes. The position 1, 1 travels as raw
    // bytes 01, whereas code page 6 becomes the character '6' (0x36). Both of the last two
    // commands begin with 1B 52, so their argument bytes tell them apart.
    auto display = PortavoExt::createDisplayCommandBuilder(1);
    display->appendClearScreen();
    display->appendCursorMode(0);
    display->appendSpecifiedPosition(1, 1);
    display->appendInternational(1);
    display->appendCodePage(6);
    EXPECT_EQ(
        hexString(display->passThroughCommands()),
        "1B 1D 42 40 16 00 1B 5B 32 4A 1B 5C 3F 4C 43 00 1B 5B 01 3B 01 48 1B 52 01 1B 52 36");
}

} // namespace
