/*
 * Checks a firmware file, reads its version and name, and prepares the header that goes to the
 * reader. parse is the only way to an object from outside the class, so the other methods rely on
 * its checks: the fixed head is present and header plus body fill the file exactly. The version
 * then decides which name is reported and whether the name field is replaced for an older reader.
 */
#include "payment/AudioReaderSDK/ASCFirmwareFile.h"

#include "payment/AudioReaderSDK/ASCDeviceInfo.h"

#include <algorithm>
#include <cstring>

namespace payment {

namespace {

constexpr size_t kVersionOffset = 8;
constexpr size_t kNameOffset = 12;
constexpr size_t kExtensionLengthOffset = 28;
constexpr size_t kBodyLengthOffset = 32;
constexpr char kMagic[] = "0011";
constexpr char kOldReaderName[] = "Kelvo SC Reader";
constexpr char kNewHeaderName[] = "DATECS Audio-SCR";
// headerFor copies exactly kNameSize characters, without the terminator; a shorter literal would
// be read past its end.
static_assert(sizeof kNewHeaderName - 1 == ASCFirmwareFile::kNameSize);

// Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be shifted
// into the sign bit.
uint64_t littleEndian32(const platform::Bytes& file, size_t offset) {
    return static_cast<uint64_t>(file[offset]) | static_cast<uint64_t>(file[offset + 1]) << 8 |
           static_cast<uint64_t>(file[offset + 2]) << 16 |
           static_cast<uint64_t>(file[offset + 3]) << 24;
}

} // namespace

std::optional<ASCFirmwareFile> ASCFirmwareFile::parse(const platform::Bytes& file) {
    // The size test comes first, since it makes the reads of the head below stay within the file.
    if (file.size() < kMinimumSize || std::memcmp(file.data(), kMagic, 4) != 0) {
        return std::nullopt;
    }
    const uint64_t extension = littleEndian32(file, kExtensionLengthOffset);
    const uint64_t body = littleEndian32(file, kBodyLengthOffset);
    // In 64 bits the sum of two 32-bit lengths cannot wrap round to a matching size. Equality also
    // keeps the header size within the file.
    if (kHeadSize + extension + body != file.size()) {
        return std::nullopt;
    }
    const uint8_t* d = file.data() + kVersionOffset;
    // Lowest digit first: bytes 1, 3, 9, 1 give 1931.
    const int version = d[3] * 1000 + d[2] * 100 + d[1] * 10 + d[0];
    return ASCFirmwareFile(file, kHeadSize + static_cast<size_t>(extension), version);
}

ASCFirmwareFileInformation ASCFirmwareFile::information() const {
    ASCFirmwareFileInformation info;
    if (version_ <= kLastOldNameVersion) {
        info.deviceName = kOldReaderName;
    } else {
        auto name = file_.begin() + kNameOffset;
        // A name that fills all 16 bytes has no zero byte and is taken whole.
        info.deviceName.assign(name, std::find(name, name + kNameSize, 0));
    }
    info.firmwareRevisionNumber = version_;
    info.firmwareRevision = versionString(version_);
    return info;
}

platform::Bytes ASCFirmwareFile::headerFor(int readerVersion) const {
    platform::Bytes header(file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(headerSize_));
    // Only this pairing changes the name: file 1931 for reader 1930 does, for reader 1931 it does
    // not. The change is made in the copy, so the stored file stays as parsed.
    if (version_ > kLastOldNameVersion && readerVersion <= kLastOldNameVersion) {
        std::copy_n(kNewHeaderName, kNameSize, header.begin() + kNameOffset);
    }
    return header;
}

} // namespace payment
