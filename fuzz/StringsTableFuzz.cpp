// A localized strings table as a file on disk holds it (the user may point TILL_STRINGS at any).

#include "fuzz/FuzzInput.h"
#include "platform/foundation/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto table = platform::StringsTable::parse(fuzz::text(data, size));
    if (table) {
        table->find("protocolHome");
    }
    return 0;
}
