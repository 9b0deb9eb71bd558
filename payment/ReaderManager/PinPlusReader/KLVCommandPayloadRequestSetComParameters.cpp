/*
 * Encodes a frequency, in thousandths, and a precarrier length as four-byte values inside one
 * outer element.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestSetComParameters.h"

#include <limits>

namespace payment {

namespace {

constexpr uint8_t parametersTag = 0xE1;
constexpr uint8_t valueTag = 0xC1;

// The value goes high byte first: 44100 becomes C1 04 00 00 AC 44.
void appendElement(platform::Bytes& data, uint32_t value) {
    data.insert(data.end(),
                {valueTag, 4, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

// In single precision, which decides the last digits the reader gets; values past the 32-bit
// range are held at its top instead of wrapping into a nonsense frequency.
uint32_t thousandths(double frequency) {
    constexpr uint32_t top = std::numeric_limits<uint32_t>::max();
    if (frequency >= top / 1000.0) {
        return top;
    }
    float scaled = static_cast<float>(frequency) * 1000.0f;
    // Rounding can still reach 2^32, which does not fit the cast: 4294967.29 passes the test
    // above, becomes 4294967.5 in single precision and 4294967296 once multiplied.
    return scaled >= 4294967296.0f ? top : static_cast<uint32_t>(scaled);
}

} // namespace

std::shared_ptr<KLVCommandPayloadRequestSetComParameters>
KLVCommandPayloadRequestSetComParameters::setComParametersPayloadWithFrequency(
    std::optional<double> frequency, std::optional<uint32_t> precarrierLength) {
    if (!frequency && !precarrierLength) {
        return nullptr;
    }
    platform::Bytes parameters{parametersTag, 0};
    // A value of 0 is left out, yet it passes the check above, so a lone 0 gives E1 00.
    if (frequency && *frequency > 0) {
        appendElement(parameters, thousandths(*frequency));
    }
    if (precarrierLength && *precarrierLength != 0) {
        appendElement(parameters, *precarrierLength);
    }
    // Filled in last, when the size is known: two elements of 6 bytes give 12.
    parameters[1] = static_cast<uint8_t>(parameters.size() - 2);
    return makePayload<KLVCommandPayloadRequestSetComParameters>(
        KLVCommandSetComParameters.commandID, KLVCommandSetComParameters.moduleID, parameters);
}

} // namespace payment
