/*
 * Writes a card reader to its stored JSON form and reads it back, refusing a damaged record as a
 * whole instead of restoring part of it. The form nests an envelope with a version, the reader
 * object and, if set, its configuration, the last two marked with a class name. Reading checks
 * these from the outside in; inner failures come back as empty results, and unarchivedCardReader
 * turns them into one log line. The battery level is not stored, so a restored reader has none.
 */
#include "payment/checkout/ZUDCardReaderArchive.h"

#include "platform/foundation/Log.h"

#include <string>

namespace payment {

namespace {

// These names are written into stored records and compared on reading, so changing one makes
// existing records unreadable unless the old name is still accepted.
constexpr const char* kCardReaderClass = "ZUDCardReader";
constexpr const char* kConfigurationClass = "KLVPinPlusReaderConfiguration";
// The configuration's class name before it was renamed; stored readers still carry it.
constexpr const char* kConfigurationClassAlias = "KLVReaderConfiguration";

// Stored keys: a renamed one would read as absent in existing records, without any failure.
// Several match the dictionary form's keys, but the two forms are built separately.
constexpr const char* kReaderConfiguration = "reader_configuration";
constexpr const char* kFirmwareIdentifier = "firmware_identifier";
constexpr const char* kSerialNumber = "serial_number";
constexpr const char* kFirmwareVersionText = "firmware_vsn";
constexpr const char* kBaseFirmwareVersionText = "basefirmware_vsn";
constexpr const char* kFirmwareVersion = "firmware_vsn_int";
constexpr const char* kBaseFirmwareVersion = "basefirmware_vsn_int";
constexpr const char* kReaderType = "reader_type";

// The JSON library can hold a number as unsigned, and one above INT64_MAX, such as
// 9223372036854775808, would turn negative when read as int64_t. Fractions are refused as well,
// even 1.0.
bool isInt64(const Json& value) {
    return value.is_number_integer() &&
           (!value.is_number_unsigned() || value.get<uint64_t>() <= INT64_MAX);
}

// Reads the keys of one archived object; a key holding a value of the wrong kind spoils the
// whole object, an absent or null key reads as nothing.
class KeyedReader {
public:
    // Keeps a reference, so the archived object must outlive the reader.
    explicit KeyedReader(const Json& object) : object_(object) {}

    // The pointer leads into the archived object itself. The kind of value is not judged here;
    // text() and integer() do that.
    const Json* value(const char* key) const {
        auto found = object_.find(key);
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }
    // A wrong kind is remembered in failed_ instead of stopping at once, so the caller can read
    // its fields in a row and check once at the end.
    std::optional<std::string> text(const char* key) {
        const Json* found = value(key);
        if (!found) {
            return std::nullopt;
        }
        if (!found->is_string()) {
            failed_ = true;
            return std::nullopt;
        }
        return found->get<std::string>();
    }
    // An absent key gives 0 without failing, which matches the writer leaving out versions that
    // are 0.
    int64_t integer(const char* key) {
        const Json* found = value(key);
        if (!found) {
            return 0;
        }
        if (!isInt64(*found)) {
            failed_ = true;
            return 0;
        }
        return found->get<int64_t>();
    }
    // For a value of the right kind that the caller still cannot accept. Nothing resets the flag.
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }

private:
    const Json& object_;
    bool failed_ = false;
};

bool hasClass(const Json& archive, const char* name) {
    auto found = archive.find(kZUDCardReaderArchiveKeyClass);
    return found != archive.end() && found->is_string() && found->get<std::string>() == name;
}

void ignore(const std::string& reason) {
    platform::log("ZUDReaderDefaults: Ignoring the saved card reader: " + reason + ".");
}

} // namespace

// The class name is set after the configuration has encoded itself, so it replaces whatever stood
// under that key.
Json archivedReaderConfiguration(const KLVPinPlusReaderConfiguration& configuration) {
    Json archive = configuration.encodeWithCoder();
    archive[kZUDCardReaderArchiveKeyClass] = kConfigurationClass;
    return archive;
}

std::optional<KLVPinPlusReaderConfiguration> unarchivedReaderConfiguration(const Json& archive) {
    if (!archive.is_object() ||
        !(hasClass(archive, kConfigurationClass) || hasClass(archive, kConfigurationClassAlias))) {
        return std::nullopt;
    }
    // The archive is const, so the class key is removed from a copy; initWithCoder then gets the
    // fields without the marker added by archivedReaderConfiguration.
    Json fields = archive;
    fields.erase(kZUDCardReaderArchiveKeyClass);
    return KLVPinPlusReaderConfiguration::initWithCoder(fields);
}

Json ZUDCardReader::encodeWithCoder() const {
    Json archive = {{kZUDCardReaderArchiveKeyClass, kCardReaderClass}};
    if (readerConfiguration_) {
        archive[kReaderConfiguration] = archivedReaderConfiguration(*readerConfiguration_);
    }
    // Points at the fields to avoid copying the strings. Empty ones get no key at all rather than
    // a null.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {kFirmwareIdentifier, &firmwareIdentifier_},
        {kSerialNumber, &serialNumber_},
        {kFirmwareVersionText, &formattedFirmwareVersion_},
        {kBaseFirmwareVersionText, &formattedBaseFirmwareVersion_},
    };
    for (const auto& [key, text] : texts) {
        if (*text) {
            archive[key] = **text;
        }
    }
    // Zero is left out because reading an absent key gives 0 again.
    if (firmwareVersion_ != 0) {
        archive[kFirmwareVersion] = firmwareVersion_;
    }
    if (baseFirmwareVersion_ != 0) {
        archive[kBaseFirmwareVersion] = baseFirmwareVersion_;
    }
    archive[kReaderType] = static_cast<uint64_t>(type_);
    return archive;
}

std::shared_ptr<ZUDCardReader> ZUDCardReader::initWithCoder(const Json& archive) {
    if (!archive.is_object() || !hasClass(archive, kCardReaderClass)) {
        return nullptr;
    }
    KeyedReader read(archive);
    auto reader = std::make_shared<ZUDCardReader>();
    // A configuration that is present but does not decode spoils the whole reader; an absent or
    // null one just leaves it unset.
    if (const Json* configuration = read.value(kReaderConfiguration)) {
        auto decoded = unarchivedReaderConfiguration(*configuration);
        if (!decoded) {
            return nullptr;
        }
        // First, so that the stored identifier below replaces the one derived here.
        reader->setReaderConfiguration(std::move(decoded));
    }
    reader->firmwareVersion_ = read.integer(kFirmwareVersion);
    // Assigned even when the key is absent, so a record without an identifier ends up with none,
    // not with the derived one.
    reader->firmwareIdentifier_ = read.text(kFirmwareIdentifier);
    reader->serialNumber_ = read.text(kSerialNumber);
    int64_t type = read.integer(kReaderType);
    // A negative number is a valid integer to integer(), so it has to be refused here. An absent
    // type reads as 0.
    if (type < 0) {
        read.fail();
    }
    reader->type_ = static_cast<ZUDReaderManagerReaderType>(type);
    reader->formattedFirmwareVersion_ = read.text(kFirmwareVersionText);
    reader->baseFirmwareVersion_ = read.integer(kBaseFirmwareVersion);
    reader->formattedBaseFirmwareVersion_ = read.text(kBaseFirmwareVersionText);
    // The one place where failures gathered by the reads above take effect; a new field must be
    // read before it.
    return read.failed() ? nullptr : reader;
}

// The braces make an object, not an array, because each inner list is a pair that starts with a
// string.
Json archivedCardReader(const ZUDCardReader& reader) {
    return {{kZUDCardReaderArchiveKeyVersion, kZUDCardReaderArchiveVersion},
            {kZUDCardReaderArchiveKeyRoot, reader.encodeWithCoder()}};
}

std::shared_ptr<ZUDCardReader> unarchivedCardReader(const Json& data) {
    const Json* version = nullptr;
    const Json* root = nullptr;
    if (data.is_object()) {
        auto v = data.find(kZUDCardReaderArchiveKeyVersion);
        auto r = data.find(kZUDCardReaderArchiveKeyRoot);
        // A version that is not an integer, such as "1" as text, counts as no archive at all, not
        // as an unknown version.
        version = v != data.end() && isInt64(*v) ? &*v : nullptr;
        root = r != data.end() ? &*r : nullptr;
    }
    if (!version || !root) {
        ignore("it is not a card reader archive");
        return nullptr;
    }
    // Compared for equality, so older and newer versions are both refused. Raising the constant
    // therefore drops existing records unless their version is also handled here.
    if (version->get<int64_t>() != kZUDCardReaderArchiveVersion) {
        ignore("its version " + std::to_string(version->get<int64_t>()) +
               " is not one this build reads");
        return nullptr;
    }
    auto reader = ZUDCardReader::initWithCoder(*root);
    // The decoding functions above log nothing themselves, which keeps this to one line for each
    // refused record.
    if (!reader) {
        ignore("its record does not decode");
    }
    return reader;
}

} // namespace payment
