// A stored DEZ+ reader configuration: any text, read as JSON and then as the configuration's
// archive; whatever it accepts must come back unchanged from its own archive form.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    Json archive = Json::parse(fuzz::text(data, size), nullptr, false);
    if (archive.is_discarded()) {
        return 0;
    }
    auto configuration = KLVPinPlusReaderConfiguration::initWithCoder(archive);
    if (!configuration) {
        return 0;
    }
    (void)configuration->dictionaryRepresentation();
    (void)configuration->description();
    auto again = KLVPinPlusReaderConfiguration::initWithCoder(configuration->encodeWithCoder());
    fuzz::require(again && *again == *configuration);
    return 0;
}
