#pragma once

#include "payment/AudioReaderSDK/ASCBarcodeText.h"
#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>

namespace payment {

class AudioSmartCardReader;

// Hears whether the reader hangs on the jack, and the codes its barcode engine scans. Every
// call arrives on the main queue.
class AudioSmartCardReaderDelegate {
public:
    virtual ~AudioSmartCardReaderDelegate() = default;
    virtual void readerDidPlugIn(AudioSmartCardReader&) {}
    virtual void readerDidUnplug(AudioSmartCardReader&) {}

    // A scanned code with its barcode type (-1 when none was found), or with its symbology
    // identifier (none when the reader sent a type byte). A delegate overrides the form it
    // wants: the bytes forms hand the code on as text unless overridden, so each code arrives
    // once.
    virtual void barcodeNSData(const platform::Bytes& code, int type) {
        barcodeData(barcodeText(code), type);
    }
    virtual void barcodeData(const std::string&, int) {}
    virtual void barcodeNSDataIsotype(const platform::Bytes& code,
                                      const std::optional<std::string>& isoType) {
        barcodeDataIsotype(barcodeText(code), isoType);
    }
    virtual void barcodeDataIsotype(const std::string&, const std::optional<std::string>&) {}
};

} // namespace payment
