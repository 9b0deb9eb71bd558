/*
 * Answers the card-wait command, either by taking the next presented card from a queue or by
 * repeating the data of the last swipe. The factory functions build the cards a test queues, and
 * cardWaitReply turns a card into reply bytes, with its kind in front.
 */
#include "tools/audio-reader-sim/AudioReaderCardWait.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

using platform::Bytes;

constexpr size_t requestSize = 7;
constexpr size_t modeOffset = 6;
constexpr uint8_t modeWait = 1;
constexpr uint8_t modeLastCard = 0;

// The first byte carries the kind; the other three bytes of the prefix stay zero.
Bytes withPrefix(uint8_t first, const Bytes& rest) {
    Bytes reply(4 + rest.size(), 0);
    reply[0] = first;
    std::copy(rest.begin(), rest.end(), reply.begin() + 4);
    return reply;
}

Answer waitForCard(AudioReaderContents& contents) {
    auto& wait = contents.cardWait;
    // With no card queued, the reader stays silent unless the test has chosen a status for this
    // case.
    if (wait.cards.empty()) {
        return wait.noCardStatus ? refused(*wait.noCardStatus) : silence();
    }
    PresentedCard card = wait.cards.front();
    wait.cards.pop_front();
    if (card.kind == PresentedCard::Swipe) {
        wait.lastCardData = card.cardData;
    }
    // A simulated card produces its controller data only now, on arrival. If the controller
    // returns none, the reply is the bare four-byte prefix.
    if (card.rfCard) {
        card.controllerData =
            contents.contactless.controller->cardArrives(card.rfCard).value_or(Bytes{});
    }
    return ok(cardWaitReply(card));
}

// Reads the stored data without clearing it, so repeated requests get the same answer.
Answer lastCard(const CardWaitContents& wait) {
    if (!wait.lastCardData) {
        return refused(payment::ASCStatus_STATUS_NO_DATA);
    }
    return ok(withPrefix(0, *wait.lastCardData));
}

} // namespace

PresentedCard PresentedCard::swipe(uint8_t tracks, Bytes cardData) {
    PresentedCard card;
    card.tracks = tracks;
    card.cardData = std::move(cardData);
    return card;
}

PresentedCard PresentedCard::chip(Bytes atr) {
    PresentedCard card;
    card.kind = Chip;
    card.atr = std::move(atr);
    return card;
}

PresentedCard PresentedCard::contactless(std::shared_ptr<SimulatedRfCard> rfCard) {
    PresentedCard card;
    card.kind = Contactless;
    card.rfCard = std::move(rfCard);
    return card;
}

PresentedCard PresentedCard::contactless(Bytes controllerData) {
    PresentedCard card;
    card.kind = Contactless;
    card.controllerData = std::move(controllerData);
    return card;
}

// The cast allows a kind outside the enum. Such a card matches no case in cardWaitReply and yields
// the prefix alone.
PresentedCard PresentedCard::unknown(uint8_t kind) {
    PresentedCard card;
    card.kind = static_cast<Kind>(kind);
    return card;
}

PresentedCard PresentedCard::raw(Bytes reply) {
    PresentedCard card;
    card.reply = std::move(reply);
    return card;
}

Bytes cardWaitReply(const PresentedCard& card) {
    if (card.reply) {
        return *card.reply;
    }
    switch (card.kind) {
    case PresentedCard::Swipe:
        return withPrefix(card.kind, {card.tracks});
    case PresentedCard::Chip:
        return withPrefix(card.kind, card.atr);
    case PresentedCard::Contactless:
        return withPrefix(card.kind, card.controllerData);
    }
    return withPrefix(card.kind, {});
}

std::optional<Answer> answerCardWait(AudioReaderContents& contents,
                                     const ReceivedCommand& command) {
    auto& wait = contents.cardWait;
    if (command.type != kTypeCard || command.subCommand != kCardWait || wait.lacksCardWait) {
        return std::nullopt;
    }
    // The size is checked first, because the mode is read from the seventh and last byte. Modes
    // above 1 are refused, which leaves 0 for the last card and 1 for waiting.
    if (command.data.size() != requestSize || command.data[modeOffset] > modeWait) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    return command.data[modeOffset] == modeLastCard ? lastCard(wait) : waitForCard(contents);
}

} // namespace ascsim
