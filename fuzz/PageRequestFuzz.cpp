// The first line of an HTTP request to the page server, from any local program.

#include "fuzz/FuzzInput.h"
#include "tools/pageserver/RequestTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto file = tools::requestedFile(std::string(fuzz::text(data, size)));
    if (!file) {
        return 0;
    }
    // Whatever was asked, the answer stays inside the served folder.
    fuzz::require(!file->empty() && file->is_relative() && !file->has_root_name());
    for (const auto& part : *file) {
        fuzz::require(part != "..");
    }
    return 0;
}
