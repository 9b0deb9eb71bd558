/*
 * Builds the byte sequences for a receipt printer and sends nothing itself. A function returns
 * either one command or a list of pieces to be sent in order, and keeps nothing between calls.
 * Text and QR data are encoded as GB18030, while bar codes take the low byte of each UTF-16 unit.
 * Text, bar codes, QR codes and the test page body end with the same line feed and paper feed.
 */
#include "app/escpos-printer/EscPosCommands.h"

#include "app/escpos-printer/Gb18030.h"
#include "platform/foundation/Bytes.h"

#include <algorithm>
#include <iterator>

namespace escpos {

namespace {
constexpr size_t kCharactersPerPiece = 20;

void appendFeed(Pieces& pieces) {
    pieces.push_back(kLineFeed);
    pieces.push_back(kFeed40);
}
} // namespace

Pieces textPieces(std::string_view utf8) {
    Pieces pieces;
    // Split before encoding, so the limit counts text units, not bytes: a piece of twenty ASCII
    // letters is 20 bytes, one of twenty common Chinese characters 40.
    for (const auto& piece : splitIntoUtf16Pieces(utf8, kCharactersPerPiece)) {
        pieces.push_back(toGb18030(piece));
    }
    appendFeed(pieces);
    return pieces;
}

// Only spaces are skipped; a tab or line break takes a digit's place. "1B 40" gives 0x1B 0x40, and
// an odd digit at the end is dropped, so "1B4" gives 0x1B alone.
Bytes hexBytes(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits.push_back(c);
        }
    }
    Bytes bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        // A pair that is not hexadecimal counts for its valid leading digit, or 0.
        int high = platform::hexDigitValue(digits[i]);
        int low = platform::hexDigitValue(digits[i + 1]);
        // "4G" gives 0x04 and "G4" gives 0x00.
        int value = high < 0 ? 0 : (low < 0 ? high : high * 16 + low);
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

Pieces barcodePieces(std::string_view data, int32_t type) {
    std::u16string characters = toUtf16(data);
    Bytes command = {0x1D, 0x6B};
    // The command has two forms. Types 7 and 8 go out as 72 and 73 with a length byte before the
    // data; other types go out as their low byte, and a zero byte ends the data.
    bool lengthPrefixed = type == 7 || type == 8;
    command.push_back(static_cast<uint8_t>(lengthPrefixed ? type + 65 : type & 0xFF));
    if (lengthPrefixed) {
        // The length has a single byte, so the data must stay within 255 UTF-16 units. Each unit
        // adds one byte below, which keeps count and data in step.
        command.push_back(static_cast<uint8_t>(characters.size()));
    }
    for (char16_t c : characters) {
        command.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    if (!lengthPrefixed) {
        command.push_back(0x00);
    }
    Pieces pieces = {command};
    appendFeed(pieces);
    return pieces;
}

Pieces qrCodePieces(std::string_view utf8) {
    // Encoded first because the header carries the length in GB18030 bytes, not characters, low
    // byte first: 300 bytes are written as 0x2C 0x01.
    Bytes data = toGb18030(utf8);
    Bytes command = {0x1B,
                     0x5A,
                     0x00,
                     0x01,
                     0x08,
                     static_cast<uint8_t>(data.size() & 0xFF),
                     static_cast<uint8_t>((data.size() >> 8) & 0xFF)};
    command.insert(command.end(), data.begin(), data.end());
    Pieces pieces = {command};
    appendFeed(pieces);
    return pieces;
}

Bytes fontSizeMultiple(long multiple) {
    // Multiplying by 0x11 puts the same number in both half-bytes, one for width and one for
    // height. ESC/POS counts from zero there, so 1 gives 0x11, double size, and a value outside 1
    // to 3 gives normal size.
    uint8_t n = multiple >= 1 && multiple <= 3 ? static_cast<uint8_t>(multiple * 0x11) : 0x00;
    return {0x1D, 0x21, n};
}

// Each command prints a single dot row, hence the height of 1 in the last two header bytes. The
// width counts bytes of eight dots, so a 48-byte row is 384 dots wide.
Bytes rasterRow(const Bytes& row) {
    // Rows wider than 255 bytes carry their width's high byte too.
    const uint8_t header[] = {0x1D,
                              0x76,
                              0x30,
                              0x00,
                              static_cast<uint8_t>(row.size() & 0xFF),
                              static_cast<uint8_t>((row.size() >> 8) & 0xFF),
                              0x01,
                              0x00};
    Bytes command(sizeof header + row.size());
    std::copy(std::begin(header), std::end(header), command.begin());
    std::copy(row.begin(), row.end(), command.begin() + sizeof header);
    return command;
}

Pieces testPageGreeting(bool chinese) {
    // The last piece ends double height; if it were not sent, whatever follows would print tall.
    return {kDoubleHeightOn, toGb18030(chinese ? "恭喜您！\n\n" : "Congratulations!\n\n"),
            kPrintModeNormal};
}

// Sets no print mode, so it prints in the one left by the pieces before it.
Pieces testPageBody(bool chinese) {
    Pieces pieces;
    if (chinese) {
        pieces.push_back(toGb18030("  您已经成功的连接上了我们的打印机！\n\n  "
                                   "我们公司是一家专业从事研发，生产，销售商用票据打印机和条码扫描"
                                   "设备于一体的高科技企业."));
    } else {
        pieces.push_back(toGb18030("  You have sucessfully created communications between your "
                                   "device and our bluetooth printer.\n\n"));
        pieces.push_back(toGb18030("  the company is a high-tech enterprise which specializes in "
                                   "R&D,manufacturing,marketing of thermal printers and barcode "
                                   "scanners."));
    }
    appendFeed(pieces);
    return pieces;
}

} // namespace escpos
