// What a DEZ+ reader sends back while the link waits on a command: acknowledgements, negative
// acknowledgements, resend requests, answers, unsolicited messages and invalid data, read by the
// link layer through its transport's delivery, with the main queue on virtual time. The first byte
// chooses how the rest arrives: raw bytes in pieces whose sizes come from the bytes, or records
// (length, flags, payload) that are framed as the reader frames them, numbered with the link's own
// sequence number or one from the flags and, when the flags say so, with a broken check sum.
// Whatever arrives, the command's caller hears exactly once, at the latest when its time-out and
// every resend have run out.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>

using namespace payment;
using platform::Bytes;

namespace {

constexpr double kCommandTimeout = 5;
// Past every time-out, resend and invalid-data hold-off the link allows a command.
constexpr auto kAllTimeOuts = platform::seconds(600);

Bytes readerFrame(uint8_t sequenceNumber, const Bytes& payload) {
    Bytes body(3 + payload.size());
    body[0] = static_cast<uint8_t>(payload.size() >> 8);
    body[1] = static_cast<uint8_t>(payload.size() & 0xFF);
    body[2] = sequenceNumber;
    std::copy(payload.begin(), payload.end(), body.begin() + 3);
    auto command = KLVCommand::commandWithData(body, KLVDirectionResponse);
    auto framed = command ? KLVFramedCommand::commandWithDataIncludingHeader(command) : nullptr;
    return framed && framed->framedData() ? *framed->framedData() : body;
}

// Runs the link's queue and the main queue until neither has anything left to do.
void settle(KLVCommandManager& link) {
    do {
        link.readerQueue().sync([] {});
    } while (platform::mainQueue().runOne());
}

void advance(platform::HeadlessLoop& loop, KLVCommandManager& link, platform::Duration duration) {
    auto clock = loop.virtualClock();
    auto end = clock->now() + duration;
    settle(link);
    for (auto next = platform::mainQueue().nextDeadline(); next && *next <= end;
         next = platform::mainQueue().nextDeadline()) {
        clock->set(std::max(*next, clock->now()));
        settle(link);
    }
    clock->set(end);
    settle(link);
}

void deliverRaw(KLVCommandManager& link, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        size_t piece = std::min<size_t>(size - at, 1 + data[at] % 29);
        link.didReceiveData(Bytes(data + at, data + at + piece));
        settle(link);
        at += piece;
    }
}

void deliverRecords(KLVCommandManager& link, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = std::min<size_t>(data[at], size - at - 2);
        uint8_t flags = data[at + 1];
        Bytes payload(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        uint8_t sequence = (flags & 1) ? link.sequenceCounter() : static_cast<uint8_t>(flags >> 2);
        Bytes frame = readerFrame(sequence, payload);
        if ((flags & 2) && frame.size() >= 2) {
            frame[frame.size() - 2] ^= 0x01;
        }
        link.didReceiveData(frame);
        settle(link);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    platform::HeadlessLoop loop;
    auto registry = std::make_shared<KLVTransportRegistry>();
    auto statistics = std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    auto transport = std::make_shared<KLVPhysicalLayerManager>();
    registry->registerTransport(KLVTransportTypeTest, [transport] { return transport; });
    auto link = KLVCommandManager::create(registry, statistics);
    link->setTransportType(KLVTransportTypeTest);
    link->setUnsolicitedMessageCallback([](uint8_t) {});

    int calls = 0;
    link->sendCommandWithPayload(
        KLVCommandPayload::payloadDataWithCommandID(1, 1, {0xCC}, KLVDirectionRequest),
        kCommandTimeout, [&calls](const auto&, const auto&) { ++calls; });
    settle(*link);
    if (data[0] & 1) {
        deliverRecords(*link, data + 1, size - 1);
    } else {
        deliverRaw(*link, data + 1, size - 1);
    }
    fuzz::require(calls <= 1);
    advance(loop, *link, kAllTimeOuts);
    fuzz::require(calls == 1);
    link->resetCommandManager();
    settle(*link);
    return 0;
}
