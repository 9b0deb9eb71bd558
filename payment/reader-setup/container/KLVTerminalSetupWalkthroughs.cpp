/*
 * Keeps one table from walkthrough kind to factory, and the rule that picks a kind from a
 * situation. A factory has to be registered before its kind is asked for; until then the caller
 * gets null.
 */
#include "payment/reader-setup/container/KLVTerminalSetupWalkthroughs.h"

#include <map>

namespace payment {
namespace {

constexpr unsigned long kPinPlusMaskBit = 1;

// The local static is built on first use, so registration also works during another module's
// static initialisation.
std::map<KLVTerminalSetupWalkthroughKind, KLVTerminalSetupWalkthroughFactory>& factories() {
    static std::map<KLVTerminalSetupWalkthroughKind, KLVTerminalSetupWalkthroughFactory> registry;
    return registry;
}

} // namespace

void setTerminalSetupWalkthroughFactory(KLVTerminalSetupWalkthroughKind kind,
                                        KLVTerminalSetupWalkthroughFactory factory) {
    factories()[kind] = std::move(factory);
}

platform::ui::ViewController::Ptr
makeTerminalSetupWalkthrough(KLVTerminalSetupWalkthroughKind kind,
                             std::weak_ptr<KLVTerminalSetupWalkthroughDelegate> delegate) {
    // An entry may hold an empty function; calling it would throw, so it counts as unregistered.
    const auto found = factories().find(kind);
    return found != factories().end() && found->second ? found->second(std::move(delegate))
                                                       : nullptr;
}

KLVTerminalSetupWalkthroughKind chooseTerminalSetupWalkthrough(const KLVTerminalSetupSituation& s) {
    if (s.adyenPreference) {
        return KLVTerminalSetupWalkthroughKind::Adyen;
    }
    if (s.bluetoothSupported) {
        return s.savedConnection && !s.connectionBluetooth
                   ? KLVTerminalSetupWalkthroughKind::AudioCable
                   : KLVTerminalSetupWalkthroughKind::BluetoothLE;
    }
    // Only the lowest bit counts: mask 3 gives the cable, mask 2 Bluetooth.
    return (s.readerMask & kPinPlusMaskBit) != 0 ? KLVTerminalSetupWalkthroughKind::AudioCable
                                                 : KLVTerminalSetupWalkthroughKind::BluetoothLE;
}

} // namespace payment
