#pragma once

#include "payment/AudioReaderSDK/contactless/RFCardSlot.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace payment {

// Library codes: 0 success; other negative values are controller statuses (status n gives -n);
// a failed RF transmit gives the transport's status unchanged, which may be positive.
inline constexpr int kRFOk = 0;
inline constexpr int kRFTimeout = -6;          // "Timeout expired": no answer, or one too short
inline constexpr int kRFInvalidParameter = -9; // a slot, identifier or frame the library refuses
inline constexpr int kRFNoController = -16;    // no hook to reach the controller, or no card
                                               // command function installed
inline constexpr int kRFCommandFailed = -20;   // "Command Failed": the card reported a failure
inline constexpr int kRFInvalidCommand = -21;  // "Invalid command": removal watch not over yet

// Card kinds as the controller reports them.
inline constexpr int kRFKindIso14443A = 1;
inline constexpr int kRFKindIso14443B = 2;
inline constexpr int kRFKindIso15693 = 3;
inline constexpr int kRFKindFelica = 4;
inline constexpr int kRFKindStSri = 5;
inline constexpr int kRFKindPicoPass = 6;

// Bits of the card-technology mask that rc663Init sends to the controller.
inline constexpr int kRFMaskIso14443A = 0x01;
inline constexpr int kRFMaskIso14443B = 0x02;
inline constexpr int kRFMaskFelica = 0x04;
inline constexpr int kRFMaskIso15693 = 0x20;
inline constexpr int kRFMaskStSri = 0x40;
inline constexpr int kRFMaskPicoPass14443B = 0x80;
inline constexpr int kRFMaskPicoPass15693 = 0x100;

// Capacity of the reply data: the payload of the largest answer.
inline constexpr int kRFReplyCapacity = 266;

// Sends one card frame to the card of `kind` within `timeoutMs`; a library code.
using RFCardCommandFunction = int (*)(int kind, const uint8_t* frame, int length, int timeoutMs);

// Bytes from the controller: an RF transmit reply, or the controller data of a card-wait reply.
// A card-detected notification among them fills the next slot and, when the card is accepted
// and not a duplicate, is reported through the rfCardDetected hook.
void rc663DataAvailable(const uint8_t* data, int length);

// Starts detection of the technologies in `mask`, one sweep every `period` ms; a library code.
int rc663Init(int mask, int period);

// Ends the handling of the card in `slot`: -21 while the removal watch still sees the card, 0
// once it has been away long enough and full detection has resumed.
int rc663ResumeLoop(int slot);

// Sets the next slot to 0 and the function rfCardCommand sends card frames with.
void rfInit(RFCardCommandFunction cardCommand);

// Sends one card frame to the card of `kind` with a time-out of 1000 ms; on success the card's
// answer is in the reply data.
int rfCardCommand(int kind, const uint8_t* frame, int length);

// The card's answer to the last successful card frame.
std::vector<uint8_t> rfReplyData();

// The name of the slot's card type; "Unknown" for a slot outside 0..3.
const char* rfGetCardTypeName(int slot);

// A copy of the slot; nothing for a slot outside 0..3.
std::optional<RFCardSlot> rfGetCardSlot(int slot);

// Sets the block size of a slot (the FeliCa initialisation sets 16); false outside 0..3.
bool rfSetCardBlockSize(int slot, int blockSize);

// The FeliCa card initialisation run during detection: block size 16, accepted (1).
int felicaInitCard(int slot);

} // namespace payment
