#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace payment::test {

// The reader facade on its own link, attached by a socket configuration to the simulated
// reader over loopback TCP, with the main queue on virtual time.
class SimulatedReaderFixture : public LinkFixture {
protected:
    static constexpr std::chrono::milliseconds kPatience{10000};

    void SetUp() override {
        ASSERT_TRUE(server.start(0).ok());
        registry.registerTransport(KLVTransportTypeSocket,
                                   [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(registryOwner, statisticsOwner);
        facade = KLVPinPlusReader::create(link, statisticsOwner);
        facade->setReaderConfiguration(configurationOfType(KLVTransportTypeSocket));
        int links = server.counters().connections;
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitUntil(
            [&] { return server.connected() && server.counters().connections == links + 1; },
            kPatience));
    }

    // The transport closes before the reader goes, so that the link never resets itself on its
    // own queue while the test lets go of it.
    void TearDown() override {
        socket->reset();
        settle();
    }

    static KLVPinPlusReaderConfiguration configurationOfType(int64_t transportType) {
        KLVPinPlusReaderConfiguration configuration;
        configuration.setTransportType(transportType);
        return configuration;
    }

    void changeDevice(const std::function<void(dezsim::DezDevice&)>& change) {
        dezsim::DezDevice device = reader.device();
        change(device);
        reader.setDevice(device);
    }

    void changeKnobs(const std::function<void(dezsim::DezReaderKnobs&)>& change) {
        dezsim::DezReaderKnobs knobs = reader.knobs();
        change(knobs);
        reader.setKnobs(knobs);
    }

    // Waits, in real time, until the reader has received `count` commands, and returns them.
    std::vector<dezsim::ReceivedFrame> commandsReceived(size_t count) {
        EXPECT_TRUE(server.waitUntil([&] { return reader.commands().size() >= count; }, kPatience))
            << "the reader got " << reader.commands().size() << " of " << count << " commands";
        return reader.commands();
    }

    dezsim::DezReader reader;
    dezsim::DezReaderServer server{reader};
    std::unique_ptr<KLVPinPlusReader> facade;
};

} // namespace payment::test
