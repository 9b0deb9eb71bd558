// Text the page asks the generic printer to print (UTF-8 or not): its GB 18030 bytes, its
// UTF-16 count and its cut into printed pieces. The first byte picks the piece length.

#include "app/escpos-printer/EscPosCommands.h"
#include "app/escpos-printer/Gb18030.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size < 1) {
        return 0;
    }
    size_t units = 2 + data[0] % 40;
    std::string_view text = fuzz::text(data + 1, size - 1);
    std::string joined;
    for (const auto& piece : escpos::splitIntoUtf16Pieces(text, units)) {
        fuzz::require(!piece.empty() && escpos::toUtf16(piece).size() <= units);
        joined += piece;
    }
    fuzz::require(joined == text);
    escpos::textPieces(text);
    escpos::qrCodePieces(text);
    escpos::barcodePieces(text, data[0] % 10);
    escpos::hexBytes(text);
    return 0;
}
