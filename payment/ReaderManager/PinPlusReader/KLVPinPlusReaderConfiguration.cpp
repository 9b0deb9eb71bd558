/*
 * Converts a reader configuration to and from its stored JSON form, and to a shorter form for the
 * statistics. Reading takes two passes: readKey first sorts each key into absent, usable or
 * malformed, and the configuration is filled in only when none is malformed, so a bad archive
 * gives no half-read result. The key constants are shared by writing and reading, which keeps the
 * two in step.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace payment {

namespace {

// These texts are part of the stored form. Renaming one would raise no error on existing archives:
// the value would count as absent and read as zero or none.
constexpr const char* kSendDivider = "sendDivider";
constexpr const char* kRecvFrequency = "recvFrequency";
constexpr const char* kFinishedSpeedNegotiation = "finishedSpeedNegotiation";
constexpr const char* kTransportType = "transportType";
constexpr const char* kBluetoothReader = "bluetoothReader";
constexpr const char* kBluetoothClassicSerialNumber = "bluetoothClassicSerialNumber";

// What one key of an archive holds: nothing, a value of the wanted kind, or something else.
struct Read {
    // Points into the archive, so a Read must not outlive the Json it was taken from.
    const Json* value = nullptr;
    bool malformed = false;
};

template <class IsKind> Read readKey(const Json& archive, const char* key, IsKind isKind) {
    auto found = archive.find(key);
    // A stored null counts as a missing key, not as a malformed one.
    if (found == archive.end() || found->is_null()) {
        return {};
    }
    if (!isKind(*found)) {
        return {nullptr, true};
    }
    return {&*found, false};
}

bool isInteger(const Json& value) {
    // Unsigned numbers above INT64_MAX would change value when read as int64_t:
    // 9223372036854775807 passes, one more is malformed. A number stored with a fraction, such as
    // 5.0, is no integer either.
    return value.is_number_integer() &&
           (value.is_number_unsigned() ? value.get<uint64_t>() <= INT64_MAX : true);
}

bool isFloat(const Json& value) {
    // Whole numbers pass too. The limit keeps the later narrowing to float in range: 1e39 is
    // rejected, as float ends near 3.4e38.
    return value.is_number() && std::fabs(value.get<double>()) <= std::numeric_limits<float>::max();
}

// The reader's archive holds texts only.
bool isReaderArchive(const Json& value) {
    return value.is_object() &&
           std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_string(); });
}

// Call it only with a value that isReaderArchive accepted; get<std::string> throws on other kinds.
KLVBluetoothReader::Archive readerArchive(const Json& value) {
    KLVBluetoothReader::Archive archive;
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
        archive[entry.key()] = entry->get<std::string>();
    }
    return archive;
}

const char* transportName(int64_t transportType) {
    switch (transportType) {
    case KLVTransportTypeAudioPPCom:
        return "audio_pp";
    case KLVTransportTypeAudioSonavex:
        return "audio_yt";
    case KLVTransportTypeBluetoothClassic:
        return "bt_classic";
    default:
        // Each transport type without a case above gets this name.
        return "btle";
    }
}

} // namespace

Json KLVPinPlusReaderConfiguration::encodeWithCoder() const {
    Json archive = Json::object();
    archive[kSendDivider] = sendDivider_;
    archive[kRecvFrequency] = recvFrequency_;
    archive[kFinishedSpeedNegotiation] = hasFinishedSpeedNegotiation_;
    archive[kTransportType] = transportType_;
    if (bluetoothReader_) {
        archive[kBluetoothReader] = bluetoothReader_->encodeWithCoder();
    }
    if (bluetoothClassicSerialNumber_) {
        archive[kBluetoothClassicSerialNumber] = *bluetoothClassicSerialNumber_;
    }
    return archive;
}

std::optional<KLVPinPlusReaderConfiguration>
KLVPinPlusReaderConfiguration::initWithCoder(const Json& archive) {
    if (!archive.is_object()) {
        return std::nullopt;
    }
    Read sendDivider = readKey(archive, kSendDivider, isInteger);
    Read recvFrequency = readKey(archive, kRecvFrequency, isFloat);
    Read transportType = readKey(archive, kTransportType, isInteger);
    Read finished =
        readKey(archive, kFinishedSpeedNegotiation, [](const Json& v) { return v.is_boolean(); });
    Read reader = readKey(archive, kBluetoothReader, isReaderArchive);
    Read serial = readKey(archive, kBluetoothClassicSerialNumber,
                          [](const Json& v) { return v.is_string(); });
    // One malformed key rejects the whole archive, so a value of the wrong kind is not mistaken
    // for a missing one and read as zero.
    for (const Read& read : {sendDivider, recvFrequency, transportType, finished, reader, serial}) {
        if (read.malformed) {
            return std::nullopt;
        }
    }
    KLVPinPlusReaderConfiguration configuration;
    configuration.sendDivider_ = sendDivider.value ? sendDivider.value->get<int64_t>() : 0;
    configuration.recvFrequency_ =
        recvFrequency.value ? static_cast<float>(recvFrequency.value->get<double>()) : 0;
    // Any integer is kept, whether or not it names a known transport, and encodeWithCoder writes
    // it back unchanged.
    configuration.transportType_ = transportType.value ? transportType.value->get<int64_t>() : 0;
    configuration.hasFinishedSpeedNegotiation_ = finished.value && finished.value->get<bool>();
    if (reader.value) {
        // A null result leaves the configuration without a reader but does not reject it.
        configuration.bluetoothReader_ =
            KLVBluetoothReader::initWithCoder(readerArchive(*reader.value));
    }
    if (serial.value) {
        configuration.bluetoothClassicSerialNumber_ = serial.value->get<std::string>();
    }
    return configuration;
}

Json KLVPinPlusReaderConfiguration::dictionaryRepresentation() const {
    Json dictionary = Json::object();
    dictionary[kKLVPinPlusReaderConfigurationKeyTransportType] = transportName(transportType_);
    // The Bluetooth reader and the serial number stay out of this form for every transport.
    if (transportType_ == KLVTransportTypeAudioPPCom) {
        dictionary[kFinishedSpeedNegotiation] = hasFinishedSpeedNegotiation_;
        dictionary[kSendDivider] = sendDivider_;
        dictionary[kRecvFrequency] = recvFrequency_;
    }
    return dictionary;
}

std::string KLVPinPlusReaderConfiguration::description() const {
    // This is the full stored form, so unlike dictionaryRepresentation the text includes the
    // reader and the serial number when they are set.
    return "KLVPinPlusReaderConfiguration " + encodeWithCoder().dump();
}

} // namespace payment
