/*
 * Turns the platform's accessory observer callbacks into the plain events the connection manager
 * listens for. The token that startListening returns is what stopListening needs to remove the
 * same observer.
 */
#include "printer-extension/manager/PlatformAccessoryEvents.h"

#include "platform/dispatch/MainQueue.h"
#include "printer-port/AccessoryPrinters.h"

using platform::accessory::Accessory;

AccessoryEventSource::Token PlatformAccessoryEvents::startListening(Handler connected,
                                                                    Handler disconnected) {
    // Both handlers move into one observer, which picks between them by isConnected.
    return printerport::accessories().addObserver(
        platform::mainQueue(),
        [connected = std::move(connected), disconnected = std::move(disconnected)](
            const std::shared_ptr<Accessory>& accessory, bool isConnected) {
            AccessoryEvent event{accessory->name(), accessory->protocolStrings()};
            (isConnected ? connected : disconnected)(event);
        });
}

void PlatformAccessoryEvents::stopListening(Token token) {
    printerport::accessories().removeObserver(token);
}
