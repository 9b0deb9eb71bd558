#pragma once

#include "payment/AudioReaderSDK/contactless/RC663State.h"
#include "payment/AudioReaderSDK/contactless/RFCardSlot.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace payment::rc663 {

// A run of bytes that goes into a frame.
struct FramePart {
    const uint8_t* data;
    size_t length;
};

// The head bytes, then each part, in one buffer sized up front.
std::vector<uint8_t> cardFrame(std::initializer_list<uint8_t> head,
                               std::initializer_list<FramePart> parts = {});

// Sends a card frame with rfCardCommand and wipes it: frames carry identifiers, keys and block
// contents.
int sendCardFrame(int kind, std::vector<uint8_t>& frame);

// Updates the slot under the library's lock; nothing for a slot outside 0..3.
template <typename Update> void updateSlot(int slot, Update&& update) {
    if (!validSlot(slot)) {
        return;
    }
    locked([&](LibraryState& library) {
        update(library.slots[static_cast<size_t>(slot)]);
        return 0;
    });
}

} // namespace payment::rc663
