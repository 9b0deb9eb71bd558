// A saved card reader as the settings file holds it: any text, read as JSON and then as the
// versioned stored form; whatever it accepts must read back the same from its own stored form.

#include "fuzz/FuzzInput.h"
#include "payment/checkout/ZUDCardReaderArchive.h"
#include "payment/checkout/ZUDReaderDefaults.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    Json stored = Json::parse(fuzz::text(data, size), nullptr, false);
    if (stored.is_discarded()) {
        return 0;
    }
    auto reader = ZUDReaderDefaults::dearchiveCardReaderWithData(stored);
    if (!reader) {
        return 0;
    }
    (void)reader->dictionaryRepresentation().dump();
    (void)reader->formattedBatteryLevel();
    (void)reader->description();
    auto again = ZUDReaderDefaults::dearchiveCardReaderWithData(archivedCardReader(*reader));
    fuzz::require(again && again->encodeWithCoder() == reader->encodeWithCoder());
    return 0;
}
