/*
 * Exercises printer discovery at three levels: decoding one raw reply, searching given addresses
 * against a simulated printer, and broadcasting inside network namespaces. The namespace tests
 * need root and the ip tool and skip themselves otherwise. Work inside a namespace runs on a
 * joined thread, so results come back through captured locals and are checked once that thread has
 * ended.
 */
#include "printer-port/EthernetSearch.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/NetworkNamespaces.h"
#include "printer-port/tests/SimulatedPrinter.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace printerport;
using namespace printersim;
using printerport::test::NetworkNamespaces;
using printerport::test::run;

namespace {

std::vector<PortInfo> searchAt(const std::string& address) {
    std::vector<PortInfo> found;
    // The parse result is dereferenced directly, so callers must pass a valid dotted IPv4 address.
    EXPECT_TRUE(searchEthernet(found, {parseIPv4(address)->s_addr}));
    return found;
}

} // namespace

TEST(DiscoveryReply, GivesTheAddressLowerCaseMacAndModel) {
    // The decoder reads fixed offsets: six MAC bytes from 78, four address bytes from 88 and the
    // model text from 204. The zero fill ends the model text.
    platform::Bytes reply(256, 0);
    const uint8_t mac[] = {0x00, 0x11, 0x62, 0xAB, 0xCD, 0xEF};
    std::copy(std::begin(mac), std::end(mac), reply.begin() + 78);
    const uint8_t ip[] = {192, 168, 5, 20};
    std::copy(std::begin(ip), std::end(ip), reply.begin() + 88);
    std::string model = "SIM-PRINTER (STR_T-001)";
    std::copy(model.begin(), model.end(), reply.begin() + 204);
    auto info = portInfoFromDiscoveryReply(reply.data(), reply.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->portName(), "TCP:192.168.5.20");
    EXPECT_EQ(info->macAddress(), "00:11:62:ab:cd:ef");
    EXPECT_EQ(info->modelName(), model);
    // The length passed in limits what is read. 210 leaves 210 - 204 = 6 model bytes, "SIM-PR"; 92
    // = 88 + 4 still holds the whole address but no model; 91 cuts the address, so there is no
    // result.
    EXPECT_EQ(portInfoFromDiscoveryReply(reply.data(), 210)->modelName(), "SIM-PR");
    EXPECT_EQ(portInfoFromDiscoveryReply(reply.data(), 92)->modelName(), "");
    EXPECT_FALSE(portInfoFromDiscoveryReply(reply.data(), 91));
    EXPECT_FALSE(portInfoFromDiscoveryReply(reply.data(), 1));
    EXPECT_EQ(*info, PortInfo("TCP:192.168.5.20", "00:11:62:ab:cd:ef", model));
    EXPECT_EQ(info->hash(), PortInfo(*info).hash());
    EXPECT_NE(info->description().find("\n    macAddress = 00:11:62:ab:cd:ef\n"),
              std::string::npos);
}

TEST(EthernetSearch, ListsAPrinterOnceHoweverOftenItAnswers) {
    PrinterConditions twice;
    twice.duplicateReplies = true;
    auto sim = startSimulatedPrinter({}, twice);
    auto found = searchAt(sim->address());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].portName(), sim->portName());
    EXPECT_EQ(found[0].macAddress(), "00:11:62:0a:bc:de");
    EXPECT_EQ(found[0].modelName(), "SIM-PRINTER");
    // The search probes more than once, so a printer can answer repeatedly even without the
    // duplicate condition. The single entry above therefore depends on the search merging equal
    // replies.
    EXPECT_GE(sim->counters().probes, 2);
}

TEST(EthernetSearch, IgnoresRepliesTooShortToNameAPrinter) {
    PrinterSimConfig config;
    // 80 bytes end before the address at offset 88, so the reply names no printer. The probe count
    // below shows that the printer was asked and that the empty list is not mere silence.
    config.probeReplyLength = 80;
    auto sim = startSimulatedPrinter(config);
    EXPECT_TRUE(searchAt(sim->address()).empty());
    EXPECT_GE(sim->counters().probes, 1);
    std::vector<PortInfo> none;
    // An empty target list is a failure, unlike a search that finds nobody.
    EXPECT_FALSE(searchEthernet(none, {}));
}

bool canMakeNamespaces() {
    return geteuid() == 0 && run("ip -V");
}

TEST(EthernetSearch, FindsPrintersByBroadcastInANetworkNamespace) {
    if (!canMakeNamespaces()) {
        GTEST_SKIP() << "needs root and the ip tool to make network namespaces";
    }
    NetworkNamespaces ns("wlan0");
    ASSERT_TRUE(ns.ready()) << "could not set up the network namespaces";
    std::vector<std::unique_ptr<PrinterSim>> printers;
    ns.inside(ns.printer(), [&] {
        for (uint8_t host : {2, 3}) {
            PrinterSimConfig config;
            config.address = "10.77.0." + std::to_string(host);
            // On Linux a socket bound to a single unicast address does not receive broadcast
            // datagrams, so the simulated printers listen for discovery on the wildcard address.
            config.discoveryBind = "0.0.0.0";
            // The last MAC byte follows the host number, which lets the checks below tell the two
            // printers apart.
            config.mac[5] = host;
            printers.push_back(std::make_unique<PrinterSim>(config));
            ASSERT_TRUE(printers.back()->start());
        }
    });
    std::vector<PortInfo> all;
    std::optional<std::vector<PortInfo>> tcp;
    uint32_t broadcast = 0;
    auto started = std::chrono::steady_clock::now();
    ns.inside(ns.client(), [&] {
        broadcast = SMPort::wifiBroadcastAddress();
        all = SMPort::searchPrinter();
    });
    // Taken before the second search, so the limit applies to the broadcast lookup and the search
    // over all interfaces, not to the "tcp:" one.
    auto took = std::chrono::steady_clock::now() - started;
    ns.inside(ns.client(), [&] { tcp = SMPort::searchPrinter(std::string("tcp:")); });

    EXPECT_EQ(broadcast, parseIPv4("10.77.0.255")->s_addr);
    // The search's own bound is 10 s; the margin only absorbs a loaded machine's scheduling.
    EXPECT_LE(took, std::chrono::seconds(12));
    // Replies may arrive in either order, so the list is sorted before it is checked by index.
    std::sort(all.begin(), all.end(),
              [](const PortInfo& a, const PortInfo& b) { return a.portName() < b.portName(); });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].portName(), "TCP:10.77.0.2");
    EXPECT_EQ(all[0].macAddress(), "00:11:62:0a:bc:02");
    EXPECT_EQ(all[1].portName(), "TCP:10.77.0.3");
    EXPECT_EQ(all[1].macAddress(), "00:11:62:0a:bc:03");
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->size(), 2u);
    for (auto& printer : printers) {
        EXPECT_GE(printer->counters().probes, 2);
        printer->stop();
    }
}

TEST(EthernetSearch, BroadcastsOnEveryUpBroadcastInterfaceWhateverItsName) {
    if (!canMakeNamespaces()) {
        GTEST_SKIP() << "needs root and the ip tool to make network namespaces";
    }
    NetworkNamespaces ns("eth1");
    ASSERT_TRUE(ns.ready()) << "could not set up the network namespaces";
    const std::string& client = ns.client();
    // wlp2s0 up on a second network, eth2 addressed but down, tun0 up but point-to-point.
    ASSERT_TRUE(NetworkNamespaces::ip(client, "link add wlp2s0 type veth peer name wlp2s0-peer") &&
                NetworkNamespaces::ip(client, "addr add 192.168.77.10/16 dev wlp2s0") &&
                NetworkNamespaces::ip(client, "link set wlp2s0 up") &&
                NetworkNamespaces::ip(client, "link add eth2 type veth peer name eth2-peer") &&
                NetworkNamespaces::ip(client, "addr add 10.79.0.1/24 dev eth2"));
    // A machine may have no tun device, so a failure here does not fail the test; it only changes
    // the message of the address check.
    bool tunnel = NetworkNamespaces::ip(client, "tuntap add dev tun0 mode tun") &&
                  NetworkNamespaces::ip(client, "addr add 10.80.0.1/24 dev tun0") &&
                  NetworkNamespaces::ip(client, "link set tun0 up");
    std::vector<uint32_t> addresses;
    uint32_t first = 0;
    ns.inside(client, [&] {
        addresses = broadcastAddresses();
        first = SMPort::wifiBroadcastAddress();
    });
    std::vector<uint32_t> expected{parseIPv4("10.77.0.255")->s_addr,
                                   parseIPv4("192.168.255.255")->s_addr};
    // Both lists are sorted because the order of the interfaces does not matter. The values are in
    // network byte order, so the sorting only makes them comparable.
    std::sort(addresses.begin(), addresses.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(addresses, expected)
        << "not the loopback, eth2 (down) or tun0" << (tunnel ? "" : " (no tun device here)");
    // With two usable interfaces either broadcast address is a valid answer.
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), first) != expected.end());

    std::vector<uint32_t> printerSide;
    ns.inside(ns.printer(), [&] { printerSide = broadcastAddresses(); });
    EXPECT_EQ(printerSide, std::vector<uint32_t>{parseIPv4("10.77.0.255")->s_addr})
        << "two addresses on one network give its broadcast address once";
}

TEST(EthernetSearch, WithoutABroadcastInterfaceTheLanSearchFails) {
    if (!canMakeNamespaces()) {
        GTEST_SKIP() << "needs root and the ip tool to make network namespaces";
    }
    std::string name = "till-lo-" + std::to_string(getpid());
    ASSERT_TRUE(run("ip netns add " + name));
    NetworkNamespaces::ip(name, "link set lo up");
    std::optional<std::vector<PortInfo>> lan;
    std::vector<PortInfo> all;
    // Starts at a nonzero value, so the 0 expected below must have come from the call.
    uint32_t broadcast = 1;
    NetworkNamespaces::inside(name, [&] {
        broadcast = SMPort::wifiBroadcastAddress();
        lan = SMPort::searchPrinter(std::string("TCP:"));
        all = SMPort::searchPrinter();
    });
    // The namespace is deleted before the checks, so a failed expectation cannot leave it behind.
    run("ip netns del " + name);
    EXPECT_EQ(broadcast, 0u);
    EXPECT_FALSE(lan) << "the LAN search reports its failure";
    // With no interface to broadcast on, the search over all interfaces gives an empty list, where
    // the LAN search gives no list at all.
    EXPECT_TRUE(all.empty());
}

TEST(PrinterSearch, ChoosesTheInterfaceByTheTargetsPrefix) {
    // No list means that the target was not understood. The known prefixes below, in either case
    // and with or without the colon, give a list that is merely empty.
    EXPECT_FALSE(SMPort::searchPrinter(std::nullopt));
    EXPECT_FALSE(SMPort::searchPrinter(std::string("wifi:")));
    for (const char* target : {"BT:", "usb", "USB:", "ble:"}) {
        auto found = SMPort::searchPrinter(std::string(target));
        ASSERT_TRUE(found) << target;
        EXPECT_TRUE(found->empty()) << target;
    }
}
