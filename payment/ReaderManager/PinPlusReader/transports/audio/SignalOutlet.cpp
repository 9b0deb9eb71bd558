/*
 * Gives each line the modem's signal objects can post its exact wording. Sonavex sorts the lines
 * it receives by comparing them with these strings and their prefixes, so a reworded line can land
 * in another branch there.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/SignalOutlet.h"

#include "payment/ReaderManager/PinPlusReader/transports/audio/YouReceive.h"

namespace payment {

std::string signalPostText(SignalPost post, char symbol) {
    switch (post) {
    case SignalPost::DropMessage:
        return "drop message";
    case SignalPost::EmptyMessage:
        return "empty message";
    case SignalPost::UnknownSymbol:
        return std::string("WARNING: unknown symbol (") + symbol + "), skiping";
    case SignalPost::VectorTooLarge:
        return "youreceive~: signal vector size too large (max " +
               std::to_string(YouReceive::kMaxBlock) + ")";
    case SignalPost::NeedDsp:
        return "need dsp on for that !";
    case SignalPost::MessageSent:
        return "message done";
    }
    return {};
}

} // namespace payment
