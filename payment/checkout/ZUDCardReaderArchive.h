#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"
#include "payment/checkout/ZUDCardReader.h"
#include "payment/model/Value.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace payment {

// The stored form of a card reader in the settings store: {"version": 1, "root": the record's
// archive}. Every archived object names its class, so that a record written by an older build
// under an older class name still reads.
inline constexpr int64_t kZUDCardReaderArchiveVersion = 1;
inline constexpr const char* kZUDCardReaderArchiveKeyVersion = "version";
inline constexpr const char* kZUDCardReaderArchiveKeyRoot = "root";
inline constexpr const char* kZUDCardReaderArchiveKeyClass = "class";

Json archivedCardReader(const ZUDCardReader& reader);
// None, with one log line saying why (never what the record holds), for a value this build
// cannot read: not an archive, a version it does not know, or a record that does not decode.
std::shared_ptr<ZUDCardReader> unarchivedCardReader(const Json& data);

Json archivedReaderConfiguration(const KLVPinPlusReaderConfiguration& configuration);
// None for another class or a configuration that does not decode.
std::optional<KLVPinPlusReaderConfiguration> unarchivedReaderConfiguration(const Json& archive);

} // namespace payment
