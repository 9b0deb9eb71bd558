/*
 * Makes the console sentence for a finished printer job: wordingOf picks the opening for the kind
 * of job, and printerJobLine adds the port and, after a failure, the reason.
 */
#include "app/PrinterJobLines.h"

#include "platform/foundation/OutsideText.h"

namespace {

// Each text ends in a space because the port is appended straight to it.
struct Wording {
    const char* done;
    const char* notDone;
};

Wording wordingOf(PrinterJob job) {
    switch (job) {
    case PrinterJob::cashDrawer:
        return {"cash drawer opened through ", "cash drawer not opened through "};
    case PrinterJob::customerDisplay:
        return {"text shown on the customer display at ",
                "text not shown on the customer display at "};
    case PrinterJob::receipt:
        break;
    }
    return {"receipt printed on ", "receipt not printed on "};
}

} // namespace

std::string printerJobLine(PrinterJob job, const std::string& portName, bool success,
                           const std::string& why) {
    const Wording wording = wordingOf(job);
    // An empty port name would leave the sentence without an ending, so fixed words take its
    // place.
    const std::string port =
        portName.empty() ? "no chosen port" : platform::escapedForConsole(portName);
    if (success) {
        return wording.done + port;
    }
    return wording.notDone + port + (why.empty() ? "" : ": " + why);
}
