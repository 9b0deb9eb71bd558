#include "app/PrinterFunctions.h"

#include "printer-extension/PortavoExt.h"

namespace {
// Partial cut after a feed, so the receipt can be torn off cleanly.
constexpr int64_t kPartialCutWithFeed = 3;
} // namespace

platform::Bytes PrinterFunctions::makeImagePrintCommands(PortavoExtEmulation emulation,
                                                         platform::PixelRows& image) {
    auto builder = PortavoExt::createCommandBuilder(emulation);
    builder->beginDocument();
    builder->appendBitmap(image, false);
    builder->appendCutPaper(kPartialCutWithFeed);
    builder->endDocument();
    return builder->commands();
}
