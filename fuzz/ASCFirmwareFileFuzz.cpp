// A firmware file for the audio smart-card reader, as a user may pick any file: any bytes are
// checked and, when taken, read for their information and split into header and body.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCFirmwareFile.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Bytes bytes(data, data + size);
    auto file = ASCFirmwareFile::parse(bytes);
    if (!file) {
        return 0;
    }
    fuzz::require(file->size() >= ASCFirmwareFile::kMinimumSize);
    fuzz::require(file->header().size() + file->body().size() == size);
    const auto info = file->information();
    fuzz::require(info.deviceName.size() <= ASCFirmwareFile::kNameSize);
    for (int reader : {0, 1930, 1931}) {
        fuzz::require(file->headerFor(reader).size() == file->header().size());
    }
    return 0;
}
