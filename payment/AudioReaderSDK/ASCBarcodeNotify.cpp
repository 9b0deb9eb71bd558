/*
 * Turns one reply of the barcode engine into delegate calls. The reply is split into the code and
 * either a symbology identifier or a numeric type, repeats are dropped in the unique scan mode,
 * and an identifier is then mapped to a numeric type with the help of the code's text. The repeat
 * check comes before the exit for the report-nothing mode, so that mode still records codes in the
 * unique scan mode.
 */
#include "payment/AudioReaderSDK/ASCBarcodeNotify.h"

#include "payment/AudioReaderSDK/ASCBarcodeDuplicateFilter.h"
#include "payment/AudioReaderSDK/ASCBarcodeTypes.h"

#include <optional>
#include <string>

namespace payment {

namespace {

constexpr uint8_t kIsoMark = ']';
constexpr size_t kIsoSize = 3;
constexpr int kFirstOpticonCharacter = 0x20;
constexpr size_t kPaddedUpcSize = 13;

struct Scan {
    platform::Bytes code;
    std::optional<std::string> isoType;
    int type = kBarcodeTypeNone;
};

// "]E0" followed by digits gives the identifier "]E0", the digits as code and no numeric type yet;
// "]E" alone is refused. A reply of just an identifier or a type byte passes with an empty code.
std::optional<Scan> split(const platform::Bytes& reply, int typeMode) {
    if (reply.empty() || (reply[0] == kIsoMark && reply.size() < kIsoSize)) {
        return std::nullopt;
    }
    Scan scan;
    if (reply[0] == kIsoMark) {
        scan.isoType = std::string(reply.begin(), reply.begin() + kIsoSize);
        scan.code.assign(reply.begin() + kIsoSize, reply.end());
        return scan;
    }
    // The type byte is read as signed: 0xFF becomes -1, which stays below the Opticon range and is
    // passed on unmapped.
    scan.type = static_cast<int8_t>(reply[0]);
    scan.code.assign(reply.begin() + 1, reply.end());
    if (typeMode == kBarcodeExtendedTypes && scan.type >= kFirstOpticonCharacter) {
        scan.type = PREFIX_opticonBarType2Extended(static_cast<char>(reply[0]));
    }
    return scan;
}

// In the ISO mode the identifier is empty when the reply began with a type byte.
void deliver(AudioSmartCardReaderDelegate& delegate, const Scan& scan, int typeMode) {
    if (typeMode == kBarcodeIsoTypes) {
        delegate.barcodeNSDataIsotype(scan.code, scan.isoType);
    } else {
        delegate.barcodeNSData(scan.code, scan.type);
    }
}

} // namespace

void PREFIX_notifyBarcode(
    const std::vector<std::shared_ptr<AudioSmartCardReaderDelegate>>& delegates,
    const platform::Bytes& reply, int typeMode, int scanMode) {
    auto scan = split(reply, typeMode);
    if (!scan) {
        return;
    }
    // Only the code is compared, not its type, so equal digits in two symbologies count as a
    // repeat.
    if (scanMode == kBarcodeScanModeUnique &&
        ASCBarcodeDuplicateFilter::shared().isDuplicate(scan->code)) {
        return;
    }
    // One character per byte, so the text's length and first character also stand for those of the
    // code in the UPC test below.
    std::string text = barcodeText(scan->code);
    if (scan->type == kBarcodeTypeNone && scan->isoType) {
        scan->type = PREFIX_isoBarType2Normal(scan->isoType->c_str(), text.c_str());
    }
    if (typeMode == kBarcodeReportNothing) {
        return;
    }
    // A UPC-A code padded to EAN-13 length goes out as its own twelve digits.
    if (scan->type == kBarcodeTypeUPC && text.size() == kPaddedUpcSize && text.front() == '0') {
        // Changes the shared scan, so delegates in the ISO mode get the shortened code too.
        scan->code.erase(scan->code.begin());
    }
    for (const auto& delegate : delegates) {
        if (!delegate) {
            continue;
        }
        try {
            deliver(*delegate, *scan, typeMode);
        } catch (...) {
            // One delegate's failure must not keep the code from the others.
        }
    }
}

} // namespace payment
