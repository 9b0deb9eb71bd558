/*
 * Answers frames as a type A card: each is first offered as an I-block to the APDU handler, then
 * chosen by its first byte. Memory is a sparse map shared by the read and write commands and the
 * test's own accessors. The page count in the setup decides between 4-byte pages and 16-byte
 * blocks. Authentication only compares and leaves no state behind, so reads and writes do not
 * depend on it.
 */
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"

#include <algorithm>

namespace ascsim {

namespace {

constexpr uint8_t kAuthStatus = 20; // the card refused the key

} // namespace

SimulatedIso14443ACard::SimulatedIso14443ACard(Setup setup) : setup_(std::move(setup)) {}

platform::Bytes SimulatedIso14443ACard::detectionData() const {
    platform::Bytes data{setup_.atqa1, setup_.atqa2, setup_.sak};
    data.resize(3 + setup_.uid.size());
    std::copy(setup_.uid.begin(), setup_.uid.end(), data.begin() + 3);
    return data;
}

platform::Bytes SimulatedIso14443ACard::memory(int address) const {
    auto found = memory_.find(address);
    if (found != memory_.end()) {
        return found->second;
    }
    // An address never written reads as zeros in the card's own unit, 4 bytes for a page or 16 for
    // a block.
    return platform::Bytes(setup_.pages > 0 ? 4 : 16, 0);
}

void SimulatedIso14443ACard::setMemory(int address, platform::Bytes bytes) {
    memory_[address] = std::move(bytes);
}

RfCardReply SimulatedIso14443ACard::read(int address) const {
    if (setup_.pages == 0) {
        return cardAnswers(memory(address));
    }
    // Only the first page has to exist, because the read wraps round at the end. On a card of 16
    // pages, a read at 14 returns pages 14, 15, 0 and 1.
    if (address >= setup_.pages) {
        return cardSilent();
    }
    platform::Bytes pages;
    for (int page = address; page < address + 4; ++page) {
        auto bytes = memory(page % setup_.pages);
        pages.insert(pages.end(), bytes.begin(), bytes.end());
    }
    return cardAnswers(pages);
}

RfCardReply SimulatedIso14443ACard::authenticate(const platform::Bytes& frame) const {
    size_t uidEnd = 2 + setup_.uid.size();
    // The frame's size tells the two forms apart. With a 4-byte UID, 7 bytes mean a loaded key
    // with the UID from byte 3, and 12 bytes carry the UID from byte 2 and the key from byte 6.
    bool loadedKey = frame.size() == uidEnd + 1 &&
                     std::equal(setup_.uid.begin(), setup_.uid.end(), frame.begin() + 3);
    if (loadedKey) {
        // The key lies in the controller; the simulation takes it as the right one.
        return cardAnswers();
    }
    if (frame.size() != uidEnd + 6 ||
        !std::equal(setup_.uid.begin(), setup_.uid.end(), frame.begin() + 2)) {
        return cardSilent();
    }
    const auto& key = frame[0] == 0x60 ? setup_.keyA : setup_.keyB;
    return std::equal(key.begin(), key.end(), frame.begin() + static_cast<long>(uidEnd))
               ? cardAnswers()
               : RfCardReply{kAuthStatus, {}};
}

RfCardReply SimulatedIso14443ACard::answer(const platform::Bytes& frame) {
    if (silent_ || frame.empty()) {
        return cardSilent();
    }
    // This comes before the switch, so a frame taken as an I-block is never read as a memory
    // command.
    if (auto iBlock = answerIBlock(frame, setup_.apdu)) {
        return *iBlock;
    }
    switch (frame[0]) {
    case 0x93:
        // Comparing with both ends given also checks the length, so a UID that is too short or too
        // long gets silence.
        return std::equal(setup_.uid.begin(), setup_.uid.end(), frame.begin() + 1, frame.end())
                   ? cardAnswers({setup_.sak})
                   : cardSilent();
    case 0x30:
        return frame.size() == 2 ? read(frame[1]) : cardSilent();
    case 0xA0:
    case 0xA2: {
        size_t size = frame[0] == 0xA0 ? 16 : 4;
        // A write is the command, the address and 16 or 4 bytes, so 18 or 6 in all. The address
        // limit applies only to cards with pages.
        if (frame.size() != 2 + size || (setup_.pages > 0 && frame[1] >= setup_.pages)) {
            return cardSilent();
        }
        setMemory(frame[1], platform::Bytes(frame.begin() + 2, frame.end()));
        return cardAnswers();
    }
    case 0x60:
    case 0x61:
        return authenticate(frame);
    case 0x01:
        // The controller keeps loaded keys; the card only sees that the frame was accepted.
        return frame.size() == 9 ? cardAnswers() : cardSilent();
    case 0xE0:
        return cardAnswers(setup_.ats);
    default:
        return cardSilent();
    }
}

} // namespace ascsim
