/*
 * Presents a PrinterSim as an accessory: the simulated backend hands over a descriptor for each
 * session opened, and the printer adopts it as a connection. The printer lives as long as this
 * object, while the accessory is replaced on each reconnect.
 */
#include "tools/printer-sim/AccessoryPrinter.h"

namespace printersim {

namespace {

// The accessory printer needs none of the network ports: they stay on loopback, on free ports.
PrinterSimConfig accessoryOnly(PrinterSimConfig config) {
    config.address = "127.0.0.1";
    config.dataPort = 0;
    config.statusPort = 0;
    config.probePort = 0;
    return config;
}

} // namespace

AccessoryPrinter::AccessoryPrinter(
    std::shared_ptr<platform::accessory::SimulatedAccessoryBackend> backend,
    platform::accessory::AccessoryInfo info, PrinterSimConfig config)
    : backend_(std::move(backend)), info_(std::move(info)),
      printer_(std::make_unique<PrinterSim>(accessoryOnly(std::move(config)))) {
    started_ = bool(printer_->start());
    // The interceptor is in place before the accessory is attached, so no session can begin
    // without it.
    printer_->setInterceptor(module_.interceptor());
    attach();
}

// Detaching comes first, so that no new session is handed to a printer that is stopping.
AccessoryPrinter::~AccessoryPrinter() {
    backend_->detach(accessory_);
    printer_->stop();
}

void AccessoryPrinter::attach() {
    // The callback holds the bare printer pointer, so the accessory must be detached before
    // printer_ is destroyed.
    PrinterSim* printer = printer_.get();
    accessory_ = backend_->attach(info_, [printer](int fd) { printer->adoptAccessorySession(fd); });
}

void AccessoryPrinter::disconnect() {
    backend_->detach(accessory_);
    printer_->dropAccessorySessions();
}

void AccessoryPrinter::reconnect() {
    disconnect();
    attach();
}

} // namespace printersim
