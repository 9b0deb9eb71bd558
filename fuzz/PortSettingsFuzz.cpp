// A port name and its settings text as the set-up screen, a settings file or the page give them
// (name NUL settings).

#include "fuzz/FuzzInput.h"
#include "printer-port/PortParameters.h"
#include "printer-port/Socket.h"
#include "printer-port/TcpTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto [name, settings] = fuzz::twoTexts(data, size);
    printerport::parsePortParameters(name, settings);
    printerport::parsePortParameters(std::nullopt, settings);
    if (auto port = printerport::dataPortFromSettings(settings)) {
        fuzz::require(*port >= 9100 && *port <= 9109);
    }
    printerport::containsIgnoringCase(settings, name);
    printerport::parseIPv4(name);
    printerport::parseIPv4(name.substr(std::min<size_t>(4, name.size())));
    return 0;
}
