// A printer's answer to the network search: one UDP datagram of any length and content.

#include "fuzz/FuzzInput.h"
#include "printer-port/EthernetSearch.h"
#include "printer-port/TcpTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (auto info = printerport::portInfoFromDiscoveryReply(data, size)) {
        fuzz::require(info->portName().rfind("TCP:", 0) == 0);
        fuzz::require(info->modelName().size() <= size);
    }
    if (size > 0) {
        fuzz::require(printerport::textInDatagram(data, size, data[0]).size() < size);
    }
    return 0;
}
