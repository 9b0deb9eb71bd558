/*
 * Simulates a contactless controller that exchanges packets of channel, command or status, 16-bit
 * length and payload. Channel 0 addresses the controller itself, and other channels address a card
 * in the field by its kind. The host starts detection, a matching card triggers one notification,
 * and detection then rests until the host starts or resumes it. One mutex protects the field, the
 * detection settings and the packet log.
 */
#include "tools/audio-reader-sim/ContactlessController.h"

#include <algorithm>

namespace ascsim {

namespace {

constexpr uint8_t kStartDetection = 0x10;
constexpr uint8_t kResumeDetection = 0x03;
constexpr uint8_t kCardFrame = 0x02;
constexpr uint8_t kNotification = 0x80;
constexpr uint8_t kFelicaChannel = 4;
// Statuses the controller answers with (the host reads status n as -n).
constexpr uint8_t kStatusTimeout = 6;
constexpr uint8_t kStatusInvalidParameter = 9;
constexpr uint8_t kStatusInvalidCommand = 17;

} // namespace

platform::Bytes controllerPacket(uint8_t channel, uint8_t command, const platform::Bytes& payload) {
    platform::Bytes packet(payload.size() + 4);
    packet[0] = channel;
    packet[1] = command;
    packet[2] = static_cast<uint8_t>(payload.size() >> 8);
    packet[3] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), packet.begin() + 4);
    return packet;
}

platform::Bytes ContactlessController::handle(const platform::Bytes& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before any check, so malformed packets show up in packets() too.
    packets_.push_back(packet);
    // The size test comes first so that the length bytes exist. The match must be exact: 00 04 in
    // the length field means 8 bytes in total.
    if (packet.size() < 4 || packet.size() != 4u + ((packet[2] << 8) | packet[3])) {
        return controllerPacket(0, kStatusInvalidParameter, {});
    }
    platform::Bytes payload(packet.begin() + 4, packet.end());
    if (packet[0] == 0 && (packet[1] == kStartDetection || packet[1] == kResumeDetection)) {
        return detection(packet[1], payload);
    }
    if (packet[0] != 0 && packet[1] == kCardFrame) {
        return cardFrame(packet[0], payload);
    }
    return controllerPacket(packet[0], kStatusInvalidCommand, {});
}

platform::Bytes ContactlessController::detection(uint8_t command, const platform::Bytes& payload) {
    // Mask and period, both big-endian: 00 03 00 64 sets mask 3 and period 100. Only a resume may
    // leave them out, and it then keeps the earlier values.
    if (payload.size() == 4) {
        mask_ = (payload[0] << 8) | payload[1];
        period_ = (payload[2] << 8) | payload[3];
    } else if (!payload.empty() || command == kStartDetection) {
        return controllerPacket(0, kStatusInvalidParameter, {});
    }
    detecting_ = true;
    return controllerPacket(0, 0, {});
}

// Runs under the lock taken by handle. If several cards of one kind are in the field, the one that
// arrived first answers; with none, the host sees a timeout.
platform::Bytes ContactlessController::cardFrame(int kind, const platform::Bytes& frame) {
    auto card = std::find_if(field_.begin(), field_.end(),
                             [kind](const auto& each) { return each->kind() == kind; });
    if (card == field_.end()) {
        return controllerPacket(static_cast<uint8_t>(kind), kStatusTimeout, {});
    }
    auto reply = (*card)->answer(frame);
    if (reply.status != 0) {
        return controllerPacket(static_cast<uint8_t>(kind), reply.status, {});
    }
    if (kind == kFelicaChannel) {
        // A FeliCa card's answer leads with its own length byte.
        reply.data.insert(reply.data.begin(), static_cast<uint8_t>(reply.data.size() + 1));
    }
    return controllerPacket(static_cast<uint8_t>(kind), 0, reply.data);
}

std::optional<platform::Bytes>
ContactlessController::cardArrives(std::shared_ptr<SimulatedRfCard> card) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The card joins the field even while detection is off; a later sweep can then report it.
    field_.push_back(std::move(card));
    return notifyLocked();
}

void ContactlessController::cardLeaves(const std::shared_ptr<SimulatedRfCard>& card) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Compares pointers, so only this very card goes, not others of its kind.
    field_.erase(std::remove(field_.begin(), field_.end(), card), field_.end());
}

// Starting detection does not report cards already present; this call does.
std::optional<platform::Bytes> ContactlessController::sweep() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notifyLocked();
}

// The caller must hold the mutex, which can't be locked twice by one thread. Cards outside the
// mask are passed over and don't hide a matching one behind them.
std::optional<platform::Bytes> ContactlessController::notifyLocked() {
    if (!detecting_) {
        return std::nullopt;
    }
    auto card = std::find_if(field_.begin(), field_.end(), [this](const auto& each) {
        return (each->technologyBit() & mask_) != 0;
    });
    if (card == field_.end()) {
        return std::nullopt;
    }
    // After a notification the controller waits for the host to resume detection.
    detecting_ = false;
    // The high bit sets a notification apart from a reply on the card's channel: kind 4 arrives on
    // channel 0x84 with command 4.
    return controllerPacket(static_cast<uint8_t>(kNotification | (*card)->kind()),
                            static_cast<uint8_t>((*card)->kind()), (*card)->detectionData());
}

bool ContactlessController::detecting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return detecting_;
}

int ContactlessController::mask() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mask_;
}

int ContactlessController::period() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return period_;
}

std::vector<platform::Bytes> ContactlessController::packets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returned as a copy, so the caller can read it while further packets are logged.
    return packets_;
}

} // namespace ascsim
