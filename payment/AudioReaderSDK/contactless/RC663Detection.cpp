/*
 * Turns controller bytes into detected cards and runs the detection cycle around them. Bytes
 * collect in the shared receive buffer until a notification is complete; it is then moved into the
 * next slot, parsed, initialised, compared with the remembered identifier and either reported or
 * dropped. After a report the caller repeats rc663ResumeLoop, which watches for that card's
 * technology alone until the card is gone, then restores the settings given to rc663Init. The lock
 * is held only in short steps, since hooks and card exchanges must run without it.
 */
#include "payment/AudioReaderSDK/contactless/Iso14443.h"
#include "payment/AudioReaderSDK/contactless/Iso15693.h"
#include "payment/AudioReaderSDK/contactless/RC663Controller.h"
#include "payment/AudioReaderSDK/contactless/RC663State.h"
#include "payment/AudioReaderSDK/contactless/StSri.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace payment {

namespace {

constexpr int kStartDetection = 0x10;
constexpr int kResumeDetection = 0x03;
// A remembered card counts as gone once more than this passes without a sighting. With watch
// sweeps every 200 ms, misses at 200 and 400 ms still leave it remembered.
constexpr uint64_t kDuplicateWindowMs = 500;
constexpr int kWatchPeriod = 200;
constexpr uint8_t kNotificationBit = 0x80;

// Owns a copy of the payload, since the exchanges that follow reuse the receive buffer it came
// from.
struct Notification {
    int slot = 0;
    std::vector<uint8_t> data;
};

// Appends controller bytes; takes a complete notification off the front into the next slot.
std::optional<Notification> receive(const uint8_t* data, int length) {
    return rc663::locked([&](rc663::LibraryState& library) -> std::optional<Notification> {
        if (library.receiveCount + length > rc663::kReceiveCapacity) {
            // More than the controller can send at once: the stream is out of step. Dropping
            // it makes the waiting exchange time out instead of writing past the buffer.
            library.receiveCount = 0;
            return std::nullopt;
        }
        std::copy(data, data + length, library.receive.begin() + library.receiveCount);
        library.receiveCount += length;
        const auto& bytes = library.receive;
        // The length field is big-endian and leaves out the 4 header bytes: 00 07 gives a packet
        // of 11. Zero means that the header itself is not complete yet.
        int packet = library.receiveCount > 3 ? ((bytes[2] << 8) | bytes[3]) + 4 : 0;
        if (packet > rc663::kReceiveCapacity) {
            // A packet that can never fit would block the buffer for good.
            library.receiveCount = 0;
            return std::nullopt;
        }
        // An answer at the front stays where it is, for takeAnswer to collect.
        if (packet == 0 || packet > library.receiveCount || (bytes[0] & kNotificationBit) == 0) {
            return std::nullopt;
        }
        Notification notification{library.nextSlot,
                                  {library.receive.begin() + 4, library.receive.begin() + packet}};
        auto& slot = library.slots[static_cast<size_t>(notification.slot)];
        // Clearing the whole slot keeps the previous card's values out of fields that the new card
        // does not set.
        slot = RFCardSlot{};
        slot.kind = library.receive[1];
        std::copy(library.receive.begin() + packet, library.receive.begin() + library.receiveCount,
                  library.receive.begin());
        library.receiveCount -= packet;
        return notification;
    });
}

enum class Sighting { newCard, duplicate };

// Compares the card with the one rc663ResumeLoop remembered. Each repeat sighting restarts the
// window: last seen at 1400, the card is still a duplicate at 1900 but new at 1901. Only a new
// card advances nextSlot, so the next notification overwrites a duplicate's slot.
Sighting sight(int slot, uint64_t now) {
    return rc663::locked([slot, now](rc663::LibraryState& library) {
        if (now - library.rememberedTime > kDuplicateWindowMs) {
            library.rememberedLength = 0;
            library.rememberedTime = 0;
        }
        const auto& card = library.slots[static_cast<size_t>(slot)];
        if (card.identifierLength == library.rememberedLength &&
            std::equal(card.identifier.begin(), card.identifier.begin() + card.identifierLength,
                       library.rememberedIdentifier.begin())) {
            library.rememberedTime = now;
            return Sighting::duplicate;
        }
        library.nextSlot = (library.nextSlot + 1) % kRFSlotCount;
        return Sighting::newCard;
    });
}

// Takes the lock itself, and the mutex is not recursive, so this must not be called from inside
// locked. An identifier over 12 bytes is refused before anything is written.
bool store(int slot, const uint8_t* identifier, int length, int type) {
    if (length < 0 || length > static_cast<int>(RFCardSlot{}.identifier.size())) {
        return false;
    }
    rc663::locked([&](rc663::LibraryState& library) {
        auto& card = library.slots[static_cast<size_t>(slot)];
        std::copy(identifier, identifier + length, card.identifier.begin());
        card.identifierLength = length;
        card.type = type;
        return 0;
    });
    return true;
}

int kindOf(int slot) {
    return rc663::locked([slot](rc663::LibraryState& library) {
        return library.slots[static_cast<size_t>(slot)].kind;
    });
}

// Stores what the notification says of the card; false for data too short or too long.
bool storeDetection(int slot, int kind, const uint8_t* data, int length) {
    switch (kind) {
    case kRFKindIso14443A:
        // Two ATQA bytes, one SAK byte, then the identifier: 00 04 08 and four more bytes give
        // ATQA 0x0004, SAK 0x08 and a 4-byte identifier.
        if (length < 3 || !store(slot, data + 3, length - 3, 0)) {
            return false;
        }
        rc663::locked([&](rc663::LibraryState& library) {
            auto& card = library.slots[static_cast<size_t>(slot)];
            card.ATQA = static_cast<uint16_t>((data[0] << 8) | data[1]);
            card.SAK = data[2];
            return 0;
        });
        return true;
    case kRFKindIso14443B:
        return length >= 5 && store(slot, data + 1, 4, 10);
    case kRFKindIso15693:
        if (length < 2 || !store(slot, data + 2, length - 2, 8)) {
            return false;
        }
        rc663::locked([&](rc663::LibraryState& library) {
            return library.slots[static_cast<size_t>(slot)].DSFID = data[1];
        });
        return true;
    case kRFKindFelica:
        return length >= 10 && store(slot, data + 2, 8, 11);
    case kRFKindStSri:
        return length >= 8 && store(slot, data, 8, 12);
    case kRFKindPicoPass:
        // The first byte tells the two PicoPass variants apart; maskOfKind later uses the stored
        // type to watch for the same variant.
        return length >= 9 && store(slot, data + 1, 8, data[0] == 3 ? 14 : 15);
    default:
        return false;
    }
}

int initialise(int slot, int kind) {
    switch (kind) {
    case kRFKindIso14443A:
    case kRFKindIso14443B:
        return iso14InitCard(slot);
    case kRFKindIso15693:
        return iso15InitCard(slot);
    case kRFKindFelica:
        return felicaInitCard(slot);
    case kRFKindStSri:
        return stInitCard(slot);
    default:
        // Only PicoPass gets here, as storeDetection has already refused unknown kinds; it is
        // accepted without further set-up.
        return 1;
    }
}

int maskOfKind(const RFCardSlot& card, int detectionMask) {
    switch (card.kind) {
    case kRFKindIso14443A:
        return kRFMaskIso14443A;
    case kRFKindIso14443B:
        return kRFMaskIso14443B;
    case kRFKindIso15693:
        return kRFMaskIso15693;
    case kRFKindFelica:
        return kRFMaskFelica;
    case kRFKindStSri:
        return kRFMaskStSri;
    case kRFKindPicoPass:
        return card.type == 14 ? kRFMaskPicoPass15693 : kRFMaskPicoPass14443B;
    default:
        return detectionMask;
    }
}

// Sends mask and period big-endian: 0x0120 and 200 become 01 20 00 C8. With mask 0 there is no
// payload, so the period is dropped as well.
int sendDetection(int command, int mask, int period) {
    const uint8_t parameters[] = {static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask),
                                  static_cast<uint8_t>(period >> 8), static_cast<uint8_t>(period)};
    return rc663Command(0, command, parameters, mask == 0 ? 0 : 4);
}

} // namespace

int rc663ParseCardDetected(int slot, const uint8_t* data, int length) {
    if (!rc663::validSlot(slot)) {
        return 0;
    }
    int kind = kindOf(slot);
    if (!storeDetection(slot, kind, data, length)) {
        return 0;
    }
    // Runs outside the lock, which felicaInitCard, for one, takes again through
    // rfSetCardBlockSize.
    return initialise(slot, kind) != 0 ? 1 : 0;
}

void rc663DataAvailable(const uint8_t* data, int length) {
    if (data == nullptr || length <= 0) {
        return;
    }
    auto notification = receive(data, length);
    if (!notification) {
        return;
    }
    int slot = notification->slot;
    if (rc663ParseCardDetected(slot, notification->data.data(),
                               static_cast<int>(notification->data.size())) == 0) {
        // A rejected card is not reported, so detection resumes here at once; nextSlot has not
        // moved and the slot is reused.
        rc663ResumeDetection(slot, 0, 0);
        return;
    }
    uint64_t now = rc663::tickCount();
    if (sight(slot, now) == Sighting::duplicate) {
        std::printf("lastUIDTime: %llu\n", static_cast<unsigned long long>(now));
        rc663ResumeDetection(slot, 0, 0);
        return;
    }
    rc663::reportCard(slot);
}

int rc663ResumeDetection(int, int mask, int period) {
    return sendDetection(kResumeDetection, mask, period);
}

int rc663Init(int mask, int period) {
    rc663::locked([mask, period](rc663::LibraryState& library) {
        library.detectionMask = mask;
        library.detectionPeriod = period;
        return 0;
    });
    // Installed before detection starts, so that a card arriving during the start command already
    // finds slot 0 next and a function for its frames.
    rfInit(rc663CardCommand);
    return sendDetection(kStartDetection, mask, period);
}

// One step of the removal watch, to be repeated while it returns -21. The first call remembers the
// card and starts the watch; calls within the window send nothing. Remembered at 1000 and never
// sighted again, a card gives -21 up to 1500, and from 1501 the next call forgets it and resumes
// full detection.
int rc663ResumeLoop(int slot) {
    if (!rc663::validSlot(slot)) {
        return kRFInvalidParameter;
    }
    uint64_t now = rc663::tickCount();
    // Carries the decision out of the lock, so that the command is sent only after its release.
    struct Resume {
        int result;
        bool send;
        int mask;
        int period;
    };
    auto resume = rc663::locked([slot, now](rc663::LibraryState& library) -> Resume {
        if (library.rememberedLength == 0) {
            const auto& card = library.slots[static_cast<size_t>(slot)];
            std::copy(card.identifier.begin(), card.identifier.begin() + card.identifierLength,
                      library.rememberedIdentifier.begin());
            library.rememberedLength = card.identifierLength;
            library.rememberedTime = now;
            return {kRFInvalidCommand, true, maskOfKind(card, library.detectionMask), kWatchPeriod};
        }
        if (now - library.rememberedTime > kDuplicateWindowMs) {
            library.rememberedLength = 0;
            library.rememberedTime = 0;
            return {kRFOk, true, library.detectionMask, library.detectionPeriod};
        }
        return {kRFInvalidCommand, false, 0, 0};
    });
    if (!resume.send) {
        return resume.result;
    }
    int sent = sendDetection(kResumeDetection, resume.mask, resume.period);
    // The watch answers -21 whatever the controller said, so the caller asks again; the end of
    // the watch must not report success when full detection did not resume.
    return resume.result == kRFOk ? sent : resume.result;
}

} // namespace payment
