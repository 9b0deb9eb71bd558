/*
 * Builds the drawer pulse as one complete printer document, opened before the pulse and closed
 * before its bytes are read; nothing is sent here.
 */
#include "app/CashDrawerFunctions.h"

#include "printer-extension/PortavoExt.h"

platform::Bytes CashDrawerFunctions::makeDrawerOpenCommands(PortavoExtEmulation emulation,
                                                            int64_t channel) {
    auto builder = PortavoExt::createCommandBuilder(emulation);
    builder->beginDocument();
    builder->appendPeripheral(channel);
    builder->endDocument();
    return builder->commands();
}
