/*
 * Declares the callbacks a connection manager makes, with empty bodies as defaults. The manager
 * queues them from its watch tasks and accessory handlers and holds the delegate weakly.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <string>

// A forward declaration is enough for the references below, and the manager's header includes this
// one.
class PortavoExtManager;

// What a connection manager reports. Every operation is optional; each event comes as a pair,
// first the plain form and then the form that names the manager, both on the main queue.
class PortavoExtManagerDelegate {
public:
    virtual ~PortavoExtManagerDelegate() = default;

    // Sent once when the printer stops answering; paper, cover and drawer become unreachable with
    // it and send no events of their own.
    virtual void didPrinterImpossible() {}
    virtual void didPrinterImpossible(PortavoExtManager&) {}
    virtual void didPrinterOnline() {}
    virtual void didPrinterOnline(PortavoExtManager&) {}
    virtual void didPrinterOffline() {}
    virtual void didPrinterOffline(PortavoExtManager&) {}
    virtual void didPrinterPaperReady() {}
    virtual void didPrinterPaperReady(PortavoExtManager&) {}
    virtual void didPrinterPaperNearEmpty() {}
    virtual void didPrinterPaperNearEmpty(PortavoExtManager&) {}
    virtual void didPrinterPaperEmpty() {}
    virtual void didPrinterPaperEmpty(PortavoExtManager&) {}
    virtual void didPrinterCoverOpen() {}
    virtual void didPrinterCoverOpen(PortavoExtManager&) {}
    virtual void didPrinterCoverClose() {}
    virtual void didPrinterCoverClose(PortavoExtManager&) {}
    // Open or closed depends on the manager's cashDrawerOpenActiveHigh setting as well as on the
    // switch.
    virtual void didCashDrawerOpen() {}
    virtual void didCashDrawerOpen(PortavoExtManager&) {}
    virtual void didCashDrawerClose() {}
    virtual void didCashDrawerClose(PortavoExtManager&) {}
    virtual void didBarcodeReaderImpossible() {}
    virtual void didBarcodeReaderImpossible(PortavoExtManager&) {}
    virtual void didBarcodeReaderConnect() {}
    virtual void didBarcodeReaderConnect(PortavoExtManager&) {}
    virtual void didBarcodeReaderDisconnect() {}
    virtual void didBarcodeReaderDisconnect(PortavoExtManager&) {}
    virtual void didBarcodeDataReceive(const platform::Bytes&) {}
    virtual void didBarcodeDataReceive(PortavoExtManager&, const platform::Bytes&) {}
    // Comes after the events of the same pass, and again after 300 seconds without a change.
    virtual void didStatusUpdate(const std::string&) {}
    virtual void didStatusUpdate(PortavoExtManager&, const std::string&) {}
    // The connect results below answer accessory events; a direct call to connect() reports
    // through its return value instead.
    virtual void didAccessoryConnectSuccess() {}
    virtual void didAccessoryConnectSuccess(PortavoExtManager&) {}
    virtual void didAccessoryConnectFailure() {}
    virtual void didAccessoryConnectFailure(PortavoExtManager&) {}
    virtual void didAccessoryDisconnect() {}
    virtual void didAccessoryDisconnect(PortavoExtManager&) {}
};
