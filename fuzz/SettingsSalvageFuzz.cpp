// The settings file as it may be found after a crash or an edit by hand: any text.

#include "fuzz/FuzzInput.h"
#include "platform/foundation/JsonSalvage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto salvaged = platform::salvageJsonObject(fuzz::text(data, size));
    fuzz::require(salvaged.members.is_object());
    // What is kept is written back to the file.
    salvaged.members.dump();
    return 0;
}
