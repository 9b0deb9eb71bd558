/*
 * Turns numeric reader types and states into their names by using the value as an array index,
 * with a fixed text for values past the end.
 */
#include "payment/checkout/ZUDReaderManagerTypes.h"

#include <array>

namespace payment {

std::string NSStringFromZUDReaderManagerReaderType(unsigned long type) {
    // The order must follow the enum's numbers: 4 gives the PinPlus name, and 6 equals the array
    // size and gives INVALID.
    static constexpr std::array kNames{
        "ZUDReaderManagerReaderTypeUnknown",    "ZUDReaderManagerReaderTypeDeviceUnplugged",
        "ZUDReaderManagerReaderTypeAudioSCR_A", "ZUDReaderManagerReaderTypeAudioSCR_B",
        "ZUDReaderManagerReaderTypePinPlus",    "ZUDReaderManagerReaderTypeDeterminingReader",
    };
    return type < kNames.size() ? kNames[type] : "ZUDReaderManagerReaderTypeINVALID";
}

std::string NSStringFromZUDReaderManagerReaderState(unsigned long state) {
    // Uses the header's constants, so texts compared against them match. The order must follow the
    // enum here too.
    static constexpr std::array kNames{
        kZUDReaderManagerReaderStateUnknown,    kZUDReaderManagerReaderStateDeterminingReader,
        kZUDReaderManagerReaderStateReading,    kZUDReaderManagerReaderStateGotCard,
        kZUDReaderManagerReaderStateReadFailed, kZUDReaderManagerReaderStateUnplugged,
        kZUDReaderManagerReaderStatePluggedIn,
    };
    return state < kNames.size() ? kNames[state] : "ZUDReaderManagerReaderStateInvalid";
}

} // namespace payment
