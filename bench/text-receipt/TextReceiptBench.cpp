// A 40-line styled text receipt (fonts, emphasis, alignment, code page, cut) built in every
// emulation; reports the command bytes produced per second.
#include "printer-extension/PortavoExt.h"
#include "printer-extension/SCBAlignment.h"
#include "printer-extension/SCBCodePage.h"
#include "printer-extension/SCBCutPaper.h"
#include "printer-extension/SCBFontStyle.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Measures how fast each printer emulation turns the same styled receipt into command bytes. The
// lines are made once, before timing starts; each iteration then creates a fresh builder, replays
// the lines through it and adds the size of its commands to a running total. That total gives both
// the throughput and the average receipt size in the label.
struct ReceiptLine {
    std::string text;
    int64_t alignment;
    bool emphasis;
    uint64_t font;
};

std::vector<ReceiptLine> receiptLines() {
    std::vector<ReceiptLine> lines;
    lines.push_back({"CORNER SHOP", SCBAlignmentPositionCenter, true, SCBFontStyleTypeA});
    lines.push_back({"12 High Street", SCBAlignmentPositionCenter, false, SCBFontStyleTypeB});
    // The loop stops on the list's size, not on the item number: two header lines are already in,
    // so items 1 to 34 fill it to 36, and the four lines below bring the receipt to 40.
    for (int item = 1; lines.size() < 36; ++item) {
        lines.push_back({"Item " + std::to_string(item) + "            1 x   " +
                             std::to_string(item) + ".50 EUR",
                         SCBAlignmentPositionLeft, false, SCBFontStyleTypeA});
    }
    lines.push_back(
        {"TOTAL            123.00 EUR", SCBAlignmentPositionRight, true, SCBFontStyleTypeA});
    lines.push_back(
        {"Card              123.00 EUR", SCBAlignmentPositionRight, false, SCBFontStyleTypeA});
    lines.push_back({"Thank you!", SCBAlignmentPositionCenter, true, SCBFontStyleTypeB});
    lines.push_back({"2026-12-14 09:00", SCBAlignmentPositionCenter, false, SCBFontStyleTypeB});
    return lines;
}

void buildReceipt(ISCBBuilder& builder, const std::vector<ReceiptLine>& lines) {
    builder.beginDocument();
    builder.appendCodePage(SCBCodePageTypeCP858);
    for (const auto& line : lines) {
        const platform::Bytes text(line.text.begin(), line.text.end());
        builder.appendFontStyle(line.font);
        builder.appendAlignment(line.alignment);
        if (line.emphasis) {
            builder.appendDataWithEmphasis(text);
        } else {
            builder.appendData(text);
        }
        builder.appendLineFeed();
    }
    builder.appendCutPaper(SCBCutPaperActionPartialCutWithFeed);
    builder.endDocument();
}

void BM_TextReceipt(benchmark::State& state) {
    const auto emulation = static_cast<PortavoExtEmulation>(state.range(0));
    const auto lines = receiptLines();
    int64_t bytes = 0;
    for (auto _ : state) {
        auto builder = PortavoExt::createCommandBuilder(emulation);
        buildReceipt(*builder, lines);
        bytes += static_cast<int64_t>(builder->commands().size());
        benchmark::DoNotOptimize(builder->commands().data());
    }
    state.SetBytesProcessed(bytes);
    // The divisor is kept at 1 or more, so a run without iterations gives 0 instead of dividing by
    // zero.
    state.SetLabel(std::to_string(bytes / std::max<int64_t>(state.iterations(), 1)) +
                   " bytes a receipt");
}

// The range includes both ends and steps by one through the enum's numeric values, so an emulation
// numbered between them is measured too.
BENCHMARK(BM_TextReceipt)
    ->ArgName("emulation")
    ->DenseRange(PortavoExtEmulationOnyxPRNT, PortavoExtEmulationOnyxPRNTL);

} // namespace

BENCHMARK_MAIN();
