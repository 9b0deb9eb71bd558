#include "tools/audio-reader-sim/SimulatedIsoDep.h"

namespace ascsim {

std::optional<RfCardReply> answerIBlock(const platform::Bytes& frame, const ApduHandler& apdu) {
    if (frame.empty() || (frame[0] & 0xFE) != 0x02) {
        return std::nullopt;
    }
    platform::Bytes response =
        apdu ? apdu(platform::Bytes(frame.begin() + 1, frame.end())) : platform::Bytes{0x90, 0x00};
    platform::Bytes block(response.size() + 3);
    block[0] = frame[0];
    std::copy(response.begin(), response.end(), block.begin() + 1);
    // The CRC bytes are the controller's business; the host drops them unread.
    block[block.size() - 2] = 0xC1;
    block[block.size() - 1] = 0xC2;
    return cardAnswers(block);
}

} // namespace ascsim
