#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace payment::test {

// The simulated DEZ+ reader on loopback TCP and the DEZ+ facade on the socket link to it, for
// a reader manager to be given (`facade`).
struct DezSocketReader {
    // Starts the reader and connects the link; fatal failures end the calling test's set-up.
    void connect() {
        ASSERT_TRUE(server.start(0).ok());
        registry->registerTransport(KLVTransportTypeSocket,
                                    [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(*registry, *statistics);
        facade = KLVPinPlusReader::create(link, statistics);
        link->setTransportType(KLVTransportTypeSocket);
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        ASSERT_TRUE(
            server.waitUntil([&] { return server.connected(); }, std::chrono::milliseconds(10000)));
    }

    dezsim::DezReader reader;
    dezsim::DezReaderServer server{reader};
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVSocketManager> socket = std::make_shared<KLVSocketManager>();
    std::shared_ptr<KLVCommandManager> link;
    std::unique_ptr<KLVPinPlusReader> facade;
};

} // namespace payment::test
