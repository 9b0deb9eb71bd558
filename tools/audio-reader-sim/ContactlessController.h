#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/SimulatedRfCard.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ascsim {

// The reader's contactless controller: it answers the host's packets (start and resume
// detection, card frames on the channel of a card kind) and, while detecting, notices a card of
// a looked-for technology in its field and announces it once with a card-detected
// notification, then waits for the host. A notification is not an answer to a packet: it
// reaches the host on its own (a test hands it to the host as the reader would).
class ContactlessController {
public:
    // The controller's answer packet to one host packet.
    platform::Bytes handle(const platform::Bytes& packet);

    // A card enters the field; the notification when the controller is detecting it.
    std::optional<platform::Bytes> cardArrives(std::shared_ptr<SimulatedRfCard> card);
    void cardLeaves(const std::shared_ptr<SimulatedRfCard>& card);
    // One detection sweep: the notification of the first looked-for card in the field, if any.
    std::optional<platform::Bytes> sweep();

    bool detecting() const;
    int mask() const;
    int period() const;
    // Every packet the host sent, in order.
    std::vector<platform::Bytes> packets() const;

private:
    std::optional<platform::Bytes> notifyLocked();
    platform::Bytes detection(uint8_t command, const platform::Bytes& payload);
    platform::Bytes cardFrame(int kind, const platform::Bytes& frame);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimulatedRfCard>> field_;
    std::vector<platform::Bytes> packets_;
    bool detecting_ = false;
    int mask_ = 0;
    int period_ = 0;
};

// The controller's packet: channel, command or status, big-endian length, payload.
platform::Bytes controllerPacket(uint8_t channel, uint8_t command, const platform::Bytes& payload);

} // namespace ascsim
