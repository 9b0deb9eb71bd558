/*
 * Reports a refused page request twice: the technical reason goes to the console, and a plain
 * sentence goes to the cashier. The request's name selects that sentence from a table, and the
 * cashier's reason is added when there is one. The alert's text is logged as well, so the console
 * shows what the cashier was told.
 */
#include "app/PageRequestRefusal.h"

#include "app/MerchantAlert.h"
#include "app/RefusalAlert.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <map>

namespace {

// What did not happen, for each request the page can make.
std::string notDone(const std::string& name) {
    static const std::map<std::string, const char*, std::less<>> sentences = {
        {"kelvopay", "The card payment was not started."},
        {"iOsmPopImagePrint", "The receipt was not printed."},
        {"printImageKKMoon", "The receipt was not printed on the Bluetooth printer."},
        {"printHandler", "The receipt was not printed on the Bluetooth printer."},
        {"printSelect", "No Bluetooth printer was chosen."},
        {"iOsmPopDisplay", "Nothing was shown on the customer display."},
        {"iOsmPopConnect", "The printer set-up was not opened again."},
        {"barcoderead", "No new barcode scan was started."},
    };
    auto found = sentences.find(name);
    // A name without an entry gets the general sentence, so the alert is never empty.
    return found != sentences.end() ? found->second
                                    : "The till page asked for something the till cannot do.";
}

std::string refusalForCashier(const std::string& name, const std::string& cashierReason) {
    // The reason follows after a space, so it should be a full sentence of its own.
    return cashierReason.empty() ? notDone(name) : notDone(name) + " " + cashierReason;
}

} // namespace

void refusePageRequest(const std::string& name, const std::string& why,
                       const std::string& cashierReason) {
    platform::log("the page's \"" + name + "\" request is refused: " + why);
    std::string message = refusalForCashier(name, cashierReason);
    platform::log(merchantAlertLine(RefusalAlert::kTitle, message));
    // The message is copied into the block, which runs after this function may have returned.
    platform::mainQueue().async([message] { RefusalAlert::show(message); });
}
