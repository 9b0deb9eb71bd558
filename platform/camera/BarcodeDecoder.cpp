/*
 * Hands a frame's pixels to ZXing and turns its results into metadata objects. One table
 * translates the code types both ways: the wanted types become the reader's format set, and each
 * result passes back through it before being reported. An exception while decoding is logged, and
 * the codes collected until then are returned.
 */
#include "platform/camera/BarcodeDecoder.h"

#include "platform/foundation/Log.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace platform {
namespace {

// A new code type needs a row here; without one it adds nothing to the search and its results are
// dropped.
constexpr std::pair<CodeType, ZXing::BarcodeFormat> formats[] = {
    {CodeType::EAN8, ZXing::BarcodeFormat::EAN8},
    {CodeType::EAN13, ZXing::BarcodeFormat::EAN13},
    {CodeType::PDF417, ZXing::BarcodeFormat::PDF417},
};

ZXing::BarcodeFormat formatOf(CodeType type) {
    for (auto [ours, theirs] : formats) {
        if (ours == type) {
            return theirs;
        }
    }
    return ZXing::BarcodeFormat::None;
}

std::optional<CodeType> typeOf(ZXing::BarcodeFormat format) {
    for (auto [ours, theirs] : formats) {
        if (theirs == format) {
            return ours;
        }
    }
    return std::nullopt;
}

// The view borrows the frame's pixels, so the frame must outlive it.
ZXing::ImageView viewOf(const VideoFrame& frame) {
    auto format = frame.format == VideoFrame::Format::Gray8 ? ZXing::ImageFormat::Lum
                                                            : ZXing::ImageFormat::RGB;
    return {frame.pixels.data(), frame.width, frame.height, format, frame.stride};
}

} // namespace

BarcodeDecoder::BarcodeDecoder(std::vector<CodeType> types) : types_(std::move(types)) {}

std::vector<MetadataObject> BarcodeDecoder::decode(const VideoFrame& frame) const {
    std::vector<MetadataObject> found;
    // Without types there is nothing to report, and ZXing would take an empty format set as a
    // request for every format.
    if (types_.empty() || !frame.isWellFormed()) {
        return found;
    }
    ZXing::BarcodeFormats wanted;
    for (auto type : types_) {
        wanted |= formatOf(type);
    }
    ZXing::DecodeHints hints;
    hints.setFormats(wanted);
    try {
        for (const auto& result : ZXing::ReadBarcodes(viewOf(frame), hints)) {
            auto type = typeOf(result.format());
            if (result.isValid() && type && std::ranges::find(types_, *type) != types_.end()) {
                std::string text = result.text();
                // A code without text is still reported, with no value instead of an empty string.
                found.push_back({*type, text.empty() ? std::nullopt : std::optional(text)});
            }
        }
    } catch (const std::exception& error) {
        platform::log(std::string("barcode decoding failed: ") + error.what());
    }
    return found;
}

} // namespace platform
