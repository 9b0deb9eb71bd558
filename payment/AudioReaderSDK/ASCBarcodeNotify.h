#pragma once

#include "payment/AudioReaderSDK/AudioSmartCardReaderDelegate.h"
#include "platform/foundation/Bytes.h"

#include <memory>
#include <vector>

namespace payment {

// Type modes of PREFIX_notifyBarcode.
enum : int {
    kBarcodeReportNothing = -1,
    kBarcodeNormalTypes = 0,
    // A first byte of 0x20 or more is an Opticon code character.
    kBarcodeExtendedTypes = 1,
    kBarcodeIsoTypes = 2,
};

// The scan mode of PREFIX_notifyBarcode that drops codes reported before.
inline constexpr int kBarcodeScanModeUnique = 4;

// Reports one reply of the barcode engine (a symbology identifier or a type byte, then the code)
// to each delegate in order; a delegate that throws is passed over. A reply too short for its
// form carries no code and is not reported.
void PREFIX_notifyBarcode(
    const std::vector<std::shared_ptr<AudioSmartCardReaderDelegate>>& delegates,
    const platform::Bytes& reply, int typeMode, int scanMode);

} // namespace payment
