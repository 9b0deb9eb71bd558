/*
 * Builds the driver's error objects and looks up texts for numeric error codes. The texts sit in
 * three arrays, each covering one unbroken run of negative codes, lowest code first, so a code's
 * position is its distance from the run's first code. A null entry marks a code without a text.
 * Adding or removing an entry shifts the codes of the entries around it, so array size, first code
 * and order must change together.
 */
#include "payment/AudioReaderSDK/ASCError.h"

#include <array>
#include <string>

namespace payment {

namespace {

// Codes -23 to 0, in order.
constexpr std::array<const char*, 24> generalTexts{
    "Permission denied",
    "Not registered",
    "Invalid command",
    "Command Failed",
    "No more items",
    "Not exist object",
    "Invalid command",
    "The device or resource does not exists",
    "The operation is not implemented",
    "Device error",
    "EEPROM error",
    "Flash error",
    "CRC error",
    "Input/Output error",
    "Invalid parameter",
    "Memory allocation error",
    "Unsupported method or operation",
    "Timeout expired",
    "Device or resource busy",
    "Close error",
    "Open error",
    "Create error",
    "General error / Unknown error",
    "Operation successful",
};

// Codes -11023 to -11001, in order; the gap in the middle has no text.
constexpr std::array<const char*, 23> magneticHeadTexts{
    "Encrypted magnetic head hardware failure",
    "Encrypted magnetic head invalid signature",
    "Encrypted magnetic head is tampered",
    "Encrypted magnetic head invalid data length",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Encrypted magnetic head no data available",
    "Encrypted magnetic head command no response from the magnetic chip",
    "Encrypted magnetic head command syntax error",
    "Encrypted magnetic head card error",
    "Encrypted magnetic head no permission error",
    "Encrypted magnetic head invalid command sent",
};

// Codes -16537 to -16501, in order.
constexpr std::array<const char*, 37> keyboardTexts{
    "Keyboard failure",
    "Keyboard not calibrated",
    "General keyboard error",
    "Duplicated key",
    "Wrong key format",
    "TMK is not loaded. The action cannot be executed",
    "The action is not permited",
    "Invalid sequence",
    "Limit reached",
    "Not initialized",
    "Issuer or ICC key invalid remainder length",
    "PIN length invalid",
    "Invalid key (or missing)",
    "Error code is returned from HAL functions",
    "Error in smart card reader",
    "Invalid key format",
    "Incorrent password",
    "Invalid data in header",
    "Invalid signature",
    "Operation cancelled",
    "Inalid CRC",
    "Hardware error",
    "Error in flash commands",
    "Pin entering limit exceed",
    "Operation not supported",
    "Calling of non-existing device",
    "Invalid key attributes (usage)",
    "Invalid key number",
    "Timeout occured",
    "There is no data to be returned",
    "The action is not permitted in current state",
    "Length is outside limits",
    "Value is outside limits",
    "Address is outside limits",
    "Invalid paremeter",
    "Invalid command or subcommand code",
    "Generic error",
};

// Gives null both for a code outside the table and for a null entry inside it, so the caller needs
// a single test. With first -23, code -6 has index 17, "Timeout expired".
template <size_t N>
const char* textAt(const std::array<const char*, N>& texts, int first, int code) {
    // The index is signed so that a code below the table shows up as negative; converted to size_t
    // first, it would become a huge number.
    long index = static_cast<long>(code) - first;
    if (index < 0 || index >= static_cast<long>(N)) {
        return nullptr;
    }
    return texts[static_cast<size_t>(index)];
}

} // namespace

// Copies the format character by character and puts in the arguments from left to right: "Invalid
// argument: %@" with "data" gives "Invalid argument: data". Once the arguments run out, a further
// "%@" stays as it is; surplus arguments are ignored. Inserted text is not scanned again, so a
// "%@" within an argument is kept.
platform::Error PREFIX_makeError(long code, std::string_view format,
                                 std::initializer_list<std::string_view> arguments) {
    std::string text;
    auto argument = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@' &&
            argument != arguments.end()) {
            text += *argument++;
            // Skips the '@'; the loop's own step skips the '%'.
            ++i;
        } else {
            text += format[i];
        }
    }
    return platform::Error(kASCErrorDomain, code, std::move(text));
}

// The three code ranges do not overlap, so at most one table can answer and their order does not
// matter. Code -11010 falls in the gap of the second table, gets null from all three and ends as
// "Unknown error". The pointer returned is to a string literal: it stays valid and must not be
// freed.
const char* PREFIX_getErrorDescription(int code) {
    for (const char* text :
         {textAt(generalTexts, -23, code), textAt(magneticHeadTexts, -11023, code),
          textAt(keyboardTexts, -16537, code)}) {
        if (text) {
            return text;
        }
    }
    return "Unknown error";
}

} // namespace payment
