#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"
#include "tools/audio-reader-sim/SimulatedRfCard.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// The reader's sub-command that waits for any card, or answers the magnetic card read last.
constexpr uint8_t kCardWait = 0x10;

// A card held to the reader: swiped through the head, inserted into the slot or held to the
// antenna.
struct PresentedCard {
    enum Kind : uint8_t { Swipe = 0, Chip = 1, Contactless = 2 };

    Kind kind = Swipe;
    // Swipe: the tracks read (bit 0 track 1, bit 1 track 2, bit 2 track 3) and the card data the
    // reader then holds for the read of the last card.
    uint8_t tracks = 0x03;
    platform::Bytes cardData;
    // Chip: the answer-to-reset.
    platform::Bytes atr;
    // Contactless: a card held to the antenna, which the reader's contactless controller
    // announces when it looks for cards of its kind, or else the controller's data as it is.
    std::shared_ptr<SimulatedRfCard> rfCard;
    platform::Bytes controllerData;
    // A reply played as it is, whatever the kind.
    std::optional<platform::Bytes> reply;

    static PresentedCard swipe(uint8_t tracks, platform::Bytes cardData);
    static PresentedCard chip(platform::Bytes atr);
    static PresentedCard contactless(std::shared_ptr<SimulatedRfCard> card);
    static PresentedCard contactless(platform::Bytes controllerData);
    // A card type the host does not know.
    static PresentedCard unknown(uint8_t kind);
    static PresentedCard raw(platform::Bytes reply);
};

// What the reader holds for the wait for any card and the encrypted magnetic card data.
struct CardWaitContents {
    // The cards presented, one to each wait; with none left a wait is answered with
    // `noCardStatus`, or not at all (the test plays the answer later) when that is unset.
    std::deque<PresentedCard> cards;
    std::optional<uint8_t> noCardStatus;
    // The card data of the last swipe, answered to the read of the last card.
    std::optional<platform::Bytes> lastCardData;
    // An older firmware without the card wait: the reader refuses it as an unknown command,
    // which sends the host to the financial card read.
    bool lacksCardWait = false;
};

// Answers the commands of the wait for any card and the encrypted magnetic card data; none for a
// command of another family.
std::optional<Answer> answerCardWait(AudioReaderContents& contents, const ReceivedCommand& command);

// The reply to a wait that found `card`.
platform::Bytes cardWaitReply(const PresentedCard& card);

} // namespace ascsim
