// The printer half of the connection manager's watch: one status read a second, turned into the
// printer, paper, cover and drawer values and a status word.
#include "printer-extension/manager/PortavoExtManager.h"
#include "printer-extension/manager/StatusWord.h"

using namespace printerwatch;
using Delegate = PortavoExtManagerDelegate;

namespace {

constexpr platform::Duration firstPassDelay = platform::milliseconds(100);
constexpr platform::Duration printerPause = platform::seconds(1);
// The longest time without a status word while passes run; a change sends one sooner and restarts
// the count.
constexpr platform::Duration statusWordInterval = platform::seconds(300);

} // namespace

// Runs passes until the stop signal comes. The first delay does not watch the semaphore, so a stop
// during it takes effect after the first attempt at a pass.
void PortavoExtManager::runTask(platform::Duration skippedPause,
                                const std::function<platform::Duration()>& pass) {
    platform::sleepOn(clock_, firstPassDelay);
    for (;;) {
        platform::Duration pause = skippedPause;
        // Never blocks on the owner: while another thread holds the lock, the pass is left out and
        // skippedPause sets the next try.
        std::unique_lock held(lock_, std::try_to_lock);
        if (held.owns_lock()) {
            pause = pass();
            // Released before the wait, so the owner can take the lock during the pause.
            held.unlock();
        }
        if (terminateTaskSemaphore_.waitUntil(clock_->now() + pause)) {
            // Hand the stop signal on to the other task, and back to the next connect.
            terminateTaskSemaphore_.signal();
            return;
        }
    }
}

// A missing port, a lost connection and a failed read all count as unreachable. The status word
// goes out after the single events because it is built from the values they have just set.
platform::Duration PortavoExtManager::watchPrinterPass(platform::TimePoint& lastStatusWord) {
    bool changed = false;
    auto current = port();
    printerport::OnyxPrinterStatus_2 status;
    bool reachable = false;
    if (current && current->connected()) {
        try {
            current->getParsedStatus(&status);
            reachable = true;
        } catch (...) {
        }
    }
    changed = reachable ? printerStatusChanged(status) : markPrinterUnreachable();
    platform::TimePoint now = clock_->now();
    // The first pass after a connect finds zeros and so always counts as changed. Later, with a
    // word sent at 0.1 s and nothing new, the pass at 300.1 s sends the next.
    if (changed || now - lastStatusWord >= statusWordInterval) {
        deliverStatusWord(statusWordText(printerStatus_, printerPaperStatus_, printerCoverStatus_,
                                         cashDrawerStatus_));
        lastStatusWord = now;
    }
    return printerPause;
}

// Compares the four values in a fixed order, printer, paper, cover, drawer, and that is the order
// the delegate hears them in.
bool PortavoExtManager::printerStatusChanged(const printerport::OnyxPrinterStatus_2& status) {
    bool changed = false;
    // Stores a new value and notes the change for the whole pass; the result tells the caller
    // whether to send this column's event.
    auto update = [&](std::atomic<int64_t>& property, int64_t value) {
        if (property == value) {
            return false;
        }
        property = value;
        changed = true;
        return true;
    };
    if (update(printerStatus_, status.offline == 1 ? PrinterOffline : PrinterOnline)) {
        // The same name is given twice because the parameter types of deliver pick the overload:
        // first the plain form, then the one taking the manager.
        printerStatus_ == PrinterOffline
            ? deliver(&Delegate::didPrinterOffline, &Delegate::didPrinterOffline)
            : deliver(&Delegate::didPrinterOnline, &Delegate::didPrinterOnline);
    }
    // Empty wins over near empty, and either of the two near-empty sensors is enough.
    int64_t paper =
        status.receiptPaperEmpty == 1 ? PaperEmpty
        : status.receiptPaperNearEmptyInner == 1 || status.receiptPaperNearEmptyOuter == 1
            ? PaperNearEmpty
            : PaperReady;
    if (update(printerPaperStatus_, paper)) {
        paper == PaperEmpty
            ? deliver(&Delegate::didPrinterPaperEmpty, &Delegate::didPrinterPaperEmpty)
        : paper == PaperNearEmpty
            ? deliver(&Delegate::didPrinterPaperNearEmpty, &Delegate::didPrinterPaperNearEmpty)
            : deliver(&Delegate::didPrinterPaperReady, &Delegate::didPrinterPaperReady);
    }
    if (update(printerCoverStatus_, status.coverOpen == 1 ? CoverOpen : CoverClosed)) {
        printerCoverStatus_ == CoverOpen
            ? deliver(&Delegate::didPrinterCoverOpen, &Delegate::didPrinterCoverOpen)
            : deliver(&Delegate::didPrinterCoverClose, &Delegate::didPrinterCoverClose);
    }
    // The switch is compared with the polarity: a switch of 1 means open when active high and
    // closed when not, and a switch of 0 the reverse.
    bool drawerOpen = (status.compulsionSwitch == 1) == cashDrawerOpenActiveHigh_.load();
    if (update(cashDrawerStatus_, drawerOpen ? DrawerOpen : DrawerClosed)) {
        drawerOpen ? deliver(&Delegate::didCashDrawerOpen, &Delegate::didCashDrawerOpen)
                   : deliver(&Delegate::didCashDrawerClose, &Delegate::didCashDrawerClose);
    }
    return changed;
}

// Reports the loss once. Since all four values become 1, the next good read differs in every
// column and sends all four events again.
bool PortavoExtManager::markPrinterUnreachable() {
    if (printerStatus_ == unreachable) {
        return false;
    }
    printerStatus_ = unreachable;
    printerPaperStatus_ = unreachable;
    printerCoverStatus_ = unreachable;
    cashDrawerStatus_ = unreachable;
    deliver(&Delegate::didPrinterImpossible, &Delegate::didPrinterImpossible);
    return true;
}
