#pragma once

#include <cstdint>

namespace payment {

// The controller link below rfCardCommand: one packet out, its answer back.

// Sends a packet (channel, command, payload) and waits up to `timeoutMs` for the answer; on
// status 0 the answer's payload becomes the reply data.
int rc663Exchange(int channel, int command, const uint8_t* data, int length, int timeoutMs);

// rc663Exchange with 1000 ms.
int rc663Command(int channel, int command, const uint8_t* data, int length);

// The card-command function that rc663Init installs: a card frame (command 0x02).
int rc663CardCommand(int kind, const uint8_t* frame, int length, int timeoutMs);

// Length of the complete packet at the front of the receive buffer; 0 while none is complete.
int rc663PacketLength();

// Removes the packet at the front of the receive buffer.
void rc663ConsumePacket();

// Resumes detection with the mask and period, or with no payload when the mask is 0.
int rc663ResumeDetection(int slot, int mask, int period);

// Stores the detection data in the slot and initialises the card: 1 accepted, 0 rejected.
int rc663ParseCardDetected(int slot, const uint8_t* data, int length);

} // namespace payment
