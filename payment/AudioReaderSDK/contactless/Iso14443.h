#pragma once

#include <cstdint>

namespace payment {

// ISO 14443 A identification and B attribution, run during detection: 1 accepted, 0 rejected.
int iso14InitCard(int slot);

// Attributes a B card (0x1D, PUPI, the four parameters); the answer is not used.
int iso14BAttrib(int slot, uint8_t param1, uint8_t param2, uint8_t param3, uint8_t param4,
                 uint8_t* answer, int* answerLength);

// ISO 14443-4: the ATS (RATS with FSDI 8, CID 0) into `output` (room for kRFReplyCapacity).
int iso14GetATS(int slot, uint8_t* output, int* outputLength);

// One I-block exchange; the answer (from the card's PCB byte on, without the last two bytes)
// into `output` (room for kRFReplyCapacity) when given.
int iso14BTransieve(int slot, const uint8_t* data, int length, uint8_t* output, int* outputLength);

// One APDU (cla, ins, p1, p2, Lc and data when given, Le 0); the response data without the
// status word into `output` (room for kRFReplyCapacity), the status word into `statusWord`.
int iso14APDU(int slot, uint8_t cla, uint8_t ins, uint8_t p1, uint8_t p2, const uint8_t* data,
              int length, uint8_t* output, int* outputLength, uint16_t* statusWord);

} // namespace payment
