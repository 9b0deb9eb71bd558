#pragma once

#include "tools/audio-reader-sim/ContactlessController.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <memory>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for RF transmit: its contactless controller with the cards in its
// field. Tests put cards in the field through the controller.
struct ContactlessContents {
    std::shared_ptr<ContactlessController> controller = std::make_shared<ContactlessController>();
};

// RF transmit (4/1): the command's data is a controller packet, the reply is the controller's
// answer packet. None for a command of another family.
std::optional<Answer> answerContactless(AudioReaderContents& contents,
                                        const ReceivedCommand& command);

} // namespace ascsim
