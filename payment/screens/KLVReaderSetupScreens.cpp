/*
 * Keeps one process-wide factory for the reader set-up screen and calls it on request.
 */
#include "payment/screens/KLVReaderSetupScreens.h"

#include <mutex>

namespace payment {

namespace {

std::mutex factoryMutex;

KLVTerminalSetupFactory& installedTerminalSetup() {
    static KLVTerminalSetupFactory installed;
    return installed;
}

} // namespace

void setTerminalSetupFactory(KLVTerminalSetupFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedTerminalSetup() = std::move(factory);
}

platform::ui::ViewController::Ptr terminalSetup() {
    // The factory is copied under the lock and called after its release, so it may itself install
    // another factory without deadlocking.
    KLVTerminalSetupFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = installedTerminalSetup();
    }
    return factory ? factory() : nullptr;
}

} // namespace payment
