/*
 * Runs FeliCa commands, block transfers and smart tag display operations on a card in one of the
 * library's slots. Apart from the polling setter, the methods check their arguments, call
 * useForContactless() so that the library talks through this reader, and translate the library's
 * integer result, where 0 is success. Transfers here either succeed as a whole or return an error,
 * with no count of partly moved data. Drawing first converts the image to a bitmap and then sends
 * that with its position, mode and layout.
 */
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/ContactlessResults.h"
#include "payment/AudioReaderSDK/contactless/DisplayTagCommands.h"
#include "payment/AudioReaderSDK/contactless/FeliCaCommands.h"
#include "payment/AudioReaderSDK/contactless/ImageDithering.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"

namespace payment {

namespace {

constexpr int kUnsupported = -7;
// The bounds belong to the allowed range: 200 and 96 are accepted as a corner position, 201 and 97
// are not.
constexpr int kScreenRight = 200;
constexpr int kScreenBottom = 96;
// The highest accepted value, not a count: 0 to 3 pass.
constexpr int kDrawModes = 3;
// The highest layout number. Drawing also accepts 0, while saving and displaying a layout start at
// 1.
constexpr int kLayouts = 12;

bool outside(int value, int first, int last) {
    return value < first || value > last;
}

// The card's block size, which a length must be a whole number of; nothing for a card without
// blocks, where no length is.
std::optional<int> blockSizeOf(int card) {
    const auto slot = rfGetCardSlot(card);
    if (!slot || slot->blockSize < 1) {
        return std::nullopt;
    }
    return slot->blockSize;
}

// Takes an unsigned length, so callers with a signed one must rule out negative values first. A
// length of 0 passes for a card that has blocks.
bool wholeBlocks(int card, size_t length) {
    const auto size = blockSizeOf(card);
    return size && length % static_cast<size_t>(*size) == 0;
}

} // namespace

platform::Result<void> AudioSmartCardReader::felicaSetPollingParamsRequestCode(int, int) {
    return contactlessLibraryError(kUnsupported);
}

platform::Result<platform::Bytes>
AudioSmartCardReader::felicaSendCommand(int card, int command,
                                        const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    platform::Bytes answer;
    // Missing data is sent as an empty block. On a non-zero result, whatever was put into the
    // answer is dropped and only the error is returned.
    const int result =
        payment::felicaRawCommand(card, command, data.value_or(platform::Bytes{}), &answer);
    if (result != 0) {
        return contactlessLibraryError(result);
    }
    return answer;
}

platform::Result<platform::Bytes> AudioSmartCardReader::felicaRead(int card, int serviceCode,
                                                                   int startBlock, int length) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outside(startBlock, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    // The sign must be tested before the cast: -4 would turn into a huge unsigned number that is
    // still a multiple of 4 and would pass as whole blocks.
    if (length < 0 || !wholeBlocks(card, static_cast<size_t>(length))) {
        return contactlessArgumentError(
            "Invalid length specified, it can only be mutiple of block size");
    }
    useForContactless();
    // The dereference relies on wholeBlocks() having passed, which needs a block size of at least
    // 1. With 16-byte blocks a length of 48 gives 3 blocks.
    int blocks = length / *blockSizeOf(card);
    platform::Bytes output;
    const int result = payment::felicaRead(card, serviceCode, startBlock, blocks, &output);
    if (result != 0) {
        return contactlessLibraryError(result);
    }
    return output;
}

platform::Result<int>
AudioSmartCardReader::felicaWrite(int card, int serviceCode, int startBlock,
                                  const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (!data) {
        return contactlessArgumentError("Data block is invalid");
    }
    if (outside(startBlock, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    if (!wholeBlocks(card, data->size())) {
        return contactlessArgumentError("Data block is invalid");
    }
    useForContactless();
    // The byte count is turned into blocks for the library, and success reports all of the data's
    // bytes. Unlike iso15693Write, a failure never returns a partial count.
    const int blocks = static_cast<int>(data->size()) / *blockSizeOf(card);
    const int result = payment::felicaWrite(card, serviceCode, startBlock, blocks, *data);
    if (result != 0) {
        return contactlessLibraryError(result);
    }
    return static_cast<int>(data->size());
}

platform::Result<void> AudioSmartCardReader::felicaSmartTagGetBatteryStatus(int card, int* status) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // The pointer is dereferenced in the call below, so null has to be refused here.
    if (!status) {
        return contactlessInvalidArgument("status");
    }
    useForContactless();
    return contactlessDone(payment::felicaSmartTagGetBatteryStatus(card, *status));
}

platform::Result<void> AudioSmartCardReader::felicaSmartTagClearScreen(int card) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::felicaSmartTagClearScreen(card));
}

platform::Result<void> AudioSmartCardReader::felicaSmartTagDrawImage(
    int card, const std::shared_ptr<const platform::ui::Image>& image, int topLeftX, int topLeftY,
    int drawMode, int layout) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // All five conditions are evaluated when the table is built; the image is only compared with
    // null there, so this is valid without one. The loop then reports the first failure in table
    // order: a missing image together with topLeftX 201 is reported as "image".
    const std::pair<bool, const char*> checks[] = {
        {image == nullptr, "image"},
        {outside(topLeftX, 0, kScreenRight), "topLeftX"},
        {outside(topLeftY, 0, kScreenBottom), "topLeftY"},
        {outside(drawMode, 0, kDrawModes), "drawMode"},
        {outside(layout, 0, kLayouts), "layout"},
    };
    for (const auto& [failed, name] : checks) {
        if (failed) {
            return contactlessInvalidArgument(name);
        }
    }
    // An image without a single pixel has nothing to draw.
    const auto bitmap = displayTagBitmap(image, topLeftY);
    // The conversion was given topLeftY as well as the image, so the bitmap belongs to that
    // position and must be drawn with the same topLeftY. Width, rows and bits below all come from
    // the bitmap and must stay together, rather than being mixed with the image's own size.
    if (!bitmap) {
        return contactlessInvalidArgument("image");
    }
    useForContactless();
    return contactlessDone(payment::felicaSmartTagDrawImage(
        card, topLeftX, topLeftY, bitmap->width, bitmap->rows, drawMode, layout, bitmap->bits));
}

platform::Result<void> AudioSmartCardReader::felicaSmartTagSaveLayout(int card, int layout) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // 0 is refused here although felicaSmartTagDrawImage accepts it: a layout to save must be
    // numbered 1 to 12.
    if (outside(layout, 1, kLayouts)) {
        return contactlessInvalidArgument("layout");
    }
    useForContactless();
    return contactlessDone(payment::felicaSmartTagSaveLayout(card, layout));
}

platform::Result<void> AudioSmartCardReader::felicaSmartTagDisplayLayout(int card, int layout) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // Same range as for saving, so any number that can be saved can also be displayed.
    if (outside(layout, 1, kLayouts)) {
        return contactlessInvalidArgument("layout");
    }
    useForContactless();
    return contactlessDone(payment::felicaSmartTagDisplayLayout(card, layout));
}

platform::Result<int>
AudioSmartCardReader::felicaSmartTagWrite(int card, int address,
                                          const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (!data) {
        return contactlessInvalidArgument("data");
    }
    // Empty data is an error here, whereas felicaWrite accepts it as zero blocks. There is no
    // block-size check, because the tag's memory is written by address and byte count.
    if (data->empty()) {
        return contactlessArgumentError("Data block is invalid");
    }
    useForContactless();
    const int result = payment::felicaSmartTagWrite(card, address, *data);
    if (result != 0) {
        return contactlessLibraryError(result);
    }
    return static_cast<int>(data->size());
}

platform::Result<platform::Bytes> AudioSmartCardReader::felicaSmartTagRead(int card, int address,
                                                                           int length) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // 0 is refused too, unlike in felicaRead, where it counts as a whole number of blocks.
    if (length <= 0) {
        return contactlessInvalidArgument("length");
    }
    useForContactless();
    platform::Bytes output;
    const int result = payment::felicaSmartTagRead(card, address, length, output);
    if (result != 0) {
        return contactlessLibraryError(result);
    }
    return output;
}

platform::Result<void> AudioSmartCardReader::felicaSmartTagWaitCompletion(int card) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::felicaSmartTagWaitCompletion(card));
}

} // namespace payment
