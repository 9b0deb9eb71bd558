/*
 * Writes a barcode either as a command the printer draws itself or as raster rows drawn here. The
 * command forms translate the shared symbology, width and height into the bytes of their language,
 * and rewrite the data where that language needs another notation. The two Code 128 parsers walk
 * the same list of elements and differ in how they write control bytes and function characters.
 * The graphic form takes a picture from a builder, sends its one row of bars over and over, and
 * adds the readable text below.
 */
#include "printer-extension/graphics/SCBBarcode.h"

#include "printer-extension/graphics/Code128Notation.h"
#include "printer-extension/graphics/ISIBBarcodeBuilder.h"
#include "printer-extension/graphics/LengthField.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SCBEncoding.h"

#include <algorithm>
#include <array>

using platform::Bytes;

namespace {

using code128::CodeSet;
using Kind = code128::Element::Kind;

constexpr uint64_t kCode128 = 6;
constexpr uint64_t kCode93 = 7;

uint8_t onyxSymbology(uint64_t s) {
    static constexpr std::array<uint8_t, 9> kTable = {0x30, 0x31, 0x32, 0x33, 0x34,
                                                      0x35, 0x36, 0x37, 0x38};
    return SCBEncoding::lookUp(kTable, s);
}

uint8_t escPosSymbology(uint64_t s) {
    // Indexed by the shared symbology number, whose order differs from that of the printer codes:
    // 0 gives 0x42 and 1 gives 0x41.
    static constexpr std::array<uint8_t, 9> kTable = {0x42, 0x41, 0x44, 0x43, 0x45,
                                                      0x46, 0x49, 0x48, 0x47};
    return SCBEncoding::lookUp(kTable, s);
}

uint8_t onyxWidth(uint64_t w) {
    static constexpr std::array<uint8_t, 9> kTable = {0x31, 0x32, 0x33, 0x34, 0x35,
                                                      0x36, 0x37, 0x38, 0x39};
    return SCBEncoding::lookUp(kTable, w);
}

uint8_t escPosWidth(uint64_t w) {
    // The nine modes fold onto three widths: modes 1, 4 and 7 all give 3.
    static constexpr std::array<uint8_t, 9> kTable = {0x02, 0x03, 0x04, 0x02, 0x03,
                                                      0x04, 0x02, 0x03, 0x04};
    return SCBEncoding::lookUp(kTable, w);
}

uint8_t heightByte(int64_t height) {
    // The height travels in a single byte, hence the bounds of 1 and 255.
    return SCBEncoding::clampToByte(height, 1, 255);
}

void appendTwoDigits(Bytes& out, uint8_t value) {
    // The leading zero is kept, so 7 becomes "07"; the value must be below 100.
    out.push_back(static_cast<uint8_t>('0' + value / 10));
    out.push_back(static_cast<uint8_t>('0' + value % 10));
}

// "%" and a letter for the bytes the Onyx form cannot carry as they are.
bool appendOnyxEscaped(Bytes& out, uint8_t byte) {
    // The percent sign opens an escape, so it has to be escaped itself, as "%0". 0x7F becomes "%5"
    // and a carriage return "%M". A false result means nothing was appended and the caller must
    // add the byte itself.
    if (byte == 0x25) {
        out.insert(out.end(), {0x25, 0x30});
    } else if (byte == 0x7F) {
        out.insert(out.end(), {0x25, 0x35});
    } else if (byte < 0x20) {
        out.insert(out.end(), {0x25, static_cast<uint8_t>(byte + 0x40)});
    } else {
        return false;
    }
    return true;
}

void appendSettings(Bytes& out, uint8_t hri, int64_t height, uint64_t width) {
    // Text position, height and width are separate ESC/POS commands that apply to the barcodes
    // after them, so they must precede GS k.
    out.insert(out.end(),
               {0x1D, 0x48, hri, 0x1D, 0x68, heightByte(height), 0x1D, 0x77, escPosWidth(width)});
}

void appendRow(Bytes& out, const uint8_t* bytes, int64_t count) {
    out.push_back(0x62);
    SCBEncoding::appendLowHigh(out, count);
    out.insert(out.end(), bytes, bytes + count);
}

} // namespace

std::optional<Bytes> SCBBarcode::parseOnyxCode128Data(const Bytes& data) {
    std::optional<code128::Reading> reading = code128::read(data);
    if (!reading) {
        return std::nullopt;
    }
    Bytes out;
    for (const code128::Element& element : reading->elements) {
        if (element.kind == Kind::Data) {
            if (element.set == CodeSet::C) {
                // In set C one element stands for a pair of digits, which are written out as two
                // characters.
                appendTwoDigits(out, element.byte);
            } else if (!appendOnyxEscaped(out, element.byte)) {
                out.push_back(element.byte);
            }
        } else if (element.kind >= Kind::Fnc1) {
            // Function characters become "%1", "%2" and so on, which relies on their kinds
            // following one another in the enum. Kinds ordered before Fnc1, other than data, add
            // nothing.
            out.insert(out.end(), {0x25, static_cast<uint8_t>('1' + static_cast<int>(element.kind) -
                                                              static_cast<int>(Kind::Fnc1))});
        }
    }
    return out;
}

std::optional<Bytes> SCBBarcode::parseEscPosMobileCode128Data(const Bytes& data) {
    std::optional<code128::Reading> reading = code128::read(data);
    if (!reading) {
        return std::nullopt;
    }
    Bytes out;
    for (const code128::Element& element : reading->elements) {
        if (element.kind == Kind::Data) {
            if (element.set == CodeSet::C) {
                appendTwoDigits(out, element.byte);
            } else {
                out.push_back(element.byte);
            }
        } else if (element.kind >= Kind::Fnc1) {
            // The same numbering by enum order, as single bytes from 0xC1 up.
            out.push_back(static_cast<uint8_t>(0xC1 + static_cast<int>(element.kind) -
                                               static_cast<int>(Kind::Fnc1)));
        }
    }
    return out;
}

Bytes SCBBarcode::parseOnyxCode93Data(const Bytes& data) {
    Bytes out;
    for (uint8_t byte : data) {
        if (!appendOnyxEscaped(out, byte)) {
            out.push_back(byte);
        }
    }
    return out;
}

void SCBBarcode::appendOnyx(Bytes& commands, const Bytes& data, uint64_t symbology, uint64_t width,
                            int64_t height, bool hri) {
    // Symbologies other than Code 93 and Code 128 are sent with their data unchanged.
    std::optional<Bytes> payload = data;
    if (symbology == kCode93) {
        payload = parseOnyxCode93Data(data);
    } else if (symbology == kCode128) {
        payload = parseOnyxCode128Data(data);
    }
    if (payload) {
        commands.insert(commands.end(), {0x1B, 0x62, onyxSymbology(symbology),
                                         static_cast<uint8_t>(hri ? 0x32 : 0x31), onyxWidth(width),
                                         heightByte(height)});
        commands.insert(commands.end(), payload->begin(), payload->end());
    }
    // This command carries no length, so 0x1E marks the end of the data. In Code 93 and Code 128 a
    // data byte of 0x1E is escaped as "%^" and cannot end it early.
    commands.push_back(0x1E);
}

void SCBBarcode::appendEscPos(Bytes& commands, const Bytes& data, uint64_t symbology,
                              uint64_t width, int64_t height, bool hri) {
    // Checked before the settings are added, so a refusal leaves the command buffer as it was.
    if (!fitsLengthField(data.size(), kByteLengthLimit, "ESC/POS barcode")) {
        return;
    }
    appendSettings(commands, hri ? 0x32 : 0x30, height, width);
    commands.insert(commands.end(),
                    {0x1D, 0x6B, escPosSymbology(symbology), static_cast<uint8_t>(data.size())});
    // Code 128 data keeps its brace notation, which GS k reads itself.
    commands.insert(commands.end(), data.begin(), data.end());
}

void SCBBarcode::appendEscPosMobile(Bytes& commands, const Bytes& data, uint64_t symbology,
                                    uint64_t width, int64_t height, bool hri) {
    std::optional<Bytes> payload =
        symbology == kCode128 ? parseEscPosMobileCode128Data(data) : std::optional<Bytes>(data);
    // Measures the parsed payload, since parsing changes the length: a set C element grows to two
    // digits.
    if (payload && !fitsLengthField(payload->size(), kByteLengthLimit, "ESC/POS mobile barcode")) {
        return;
    }
    appendSettings(commands, hri ? 0x01 : 0x00, height, width);
    if (payload) {
        commands.insert(commands.end(), {0x1D, 0x6B, escPosSymbology(symbology),
                                         static_cast<uint8_t>(payload->size())});
        commands.insert(commands.end(), payload->begin(), payload->end());
    }
    commands.push_back(0x0A);
}

void SCBBarcode::appendOnyxDotImpact(Bytes&, const Bytes&, uint64_t, uint64_t, int64_t, bool) {}

void SCBBarcode::appendOnyxGraphic(Bytes& commands, const Bytes& data, uint64_t symbology,
                                   uint64_t width, int64_t height, bool hri, int64_t position) {
    std::unique_ptr<ISIBBarcodeBuilder> builder =
        ISIBBarcodeBuilder::createBarcodeImageBuilder(symbology, position);
    // The width, the bars and the text used below are read only after the image has been created.
    builder->createImage(data, width);
    // A barcode past the row's 2048 dots is cut there: the row holds nothing beyond it.
    int64_t rowBytes = raster::bytesFor(builder->width());
    // A width of 2100 dots takes 263 bytes, of which 256 are sent.
    int64_t sent = std::min<int64_t>(rowBytes, ISIBBarcodeBuilder::kRowDots / 8);
    // The bars are the same all the way down, so one row is repeated. The height is not limited to
    // a byte here, and zero or less sends no bars.
    for (int64_t r = 0; r < height; ++r) {
        appendRow(commands, builder->barcodeImage().data(), sent);
    }
    if (hri && builder->hriImage()) {
        const Bytes& text = *builder->hriImage();
        // A feed of 2 rows separates the bars from the text, and one of 8 follows it.
        commands.insert(commands.end(), {0x1B, 0x2A, 0x72, 0x59, '2', 0x00});
        for (int r = 0; r < ISIBBarcodeBuilder::kHriRows; ++r) {
            // Steps by the full rowBytes even when fewer are sent; stepping by the shorter count
            // would start later text rows in the wrong place.
            appendRow(commands, text.data() + r * rowBytes, sent);
        }
        commands.insert(commands.end(), {0x1B, 0x2A, 0x72, 0x59, '8', 0x00});
    }
}
