// Receipt images the page posts as PNG data URLs, read and redrawn by both printer roads: the
// set-up printer's and the generic printer's.

#include "fuzz/FuzzInput.h"
#include "fuzz/PageRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    std::string body(fuzz::text(data, size));
    auto& requests = fuzz::PageRequests::shared();
    requests.mpopImagePrintWithImgData(body);
    requests.printImageKKMoon(body, {});
    return 0;
}
