#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace payment {

// What a firmware file says of itself.
struct ASCFirmwareFileInformation {
    std::string deviceName;
    int firmwareRevisionNumber = 0;
    // "%d.%03d" of the number: 1931 gives "1.931".
    std::string firmwareRevision;
};

// A firmware file of the audio reader: a 36-byte head (magic "0011", version digits, device
// name, the lengths A and B), A bytes of header extension sent with the head, then B bytes of
// body sent in blocks. Multi-byte numbers are little-endian.
class ASCFirmwareFile {
public:
    static constexpr size_t kMinimumSize = 512;
    static constexpr size_t kHeadSize = 36;
    static constexpr size_t kNameSize = 16;
    // Readers up to this version call themselves by another name, which the header must carry
    // when they take a newer file.
    static constexpr int kLastOldNameVersion = 1930;

    // None unless the file is at least 512 bytes long, starts "0011" and is exactly 36 + A + B
    // bytes long.
    static std::optional<ASCFirmwareFile> parse(const platform::Bytes& file);

    ASCFirmwareFileInformation information() const;
    int version() const { return version_; }
    // The head and its extension, 36 + A bytes, as the file holds them.
    std::span<const uint8_t> header() const { return {file_.data(), headerSize_}; }
    std::span<const uint8_t> body() const { return std::span(file_).subspan(headerSize_); }
    size_t size() const { return file_.size(); }
    // The header to send to a reader running `readerVersion`: an old reader taking a new file
    // finds the name it expects in the name field.
    platform::Bytes headerFor(int readerVersion) const;

private:
    ASCFirmwareFile(platform::Bytes file, size_t headerSize, int version)
        : file_(std::move(file)), headerSize_(headerSize), version_(version) {}

    platform::Bytes file_;
    size_t headerSize_;
    int version_;
};

} // namespace payment
