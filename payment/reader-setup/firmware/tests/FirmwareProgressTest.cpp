/*
 * Checks the arithmetic behind the progress bar and its time label, without a screen or a reader.
 * One table feeds file sizes, index, share and elapsed seconds to overallFirmwareProgress, and a
 * second test covers the label text.
 */
#include "payment/reader-setup/firmware/KLVFirmwareProgress.h"

#include <gtest/gtest.h>

#include <limits>

namespace payment::test {
namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

KLVFirmwareFileList files(std::initializer_list<size_t> sizes) {
    KLVFirmwareFileList list;
    for (size_t size : sizes) {
        // A size of zero makes an entry without bytes rather than an empty file, so the last table
        // row covers files that are absent.
        list.push_back(size ? std::optional(platform::Bytes(size)) : std::nullopt);
    }
    return list;
}

TEST(FirmwareProgressTest, TheBarAndTimeCoverEveryFile) {
    struct Case {
        KLVFirmwareFileList list;
        long index;
        double fileProgress;
        double elapsed;
        double progress;
        double remaining;
    };
    // Elapsed time scales by what is left: 70 s at 0.875 gives 70 * 0.125 / 0.875 = 10, and 30 s
    // at 0.375 gives 50. Two unfinished files add 27 s.
    const Case cases[] = {
        // File 2 of 300 kB + 100 kB at half: (300 + 50) / 400; one unfinished file adds 13.5 s.
        {files({300000, 100000}), 1, 0.5, 0, 0.875, 13.5},
        {files({300000, 100000}), 1, 0.5, 70, 0.875, 13.5 + 10},
        {files({300000, 100000}), 0, 0.5, 30, 0.375, 27 + 50},
        // No estimate at the start, nor without bytes.
        {files({300000, 100000}), 0, 0.04, 10, 0.03, kNone},
        {files({0, 0}), 0, 0.5, 10, 0, kNone},
    };
    for (const auto& c : cases) {
        const auto shown = overallFirmwareProgress(c.list, c.index, c.fileProgress, c.elapsed);
        EXPECT_DOUBLE_EQ(shown.progress, c.progress) << c.index << " " << c.fileProgress;
        EXPECT_DOUBLE_EQ(shown.secondsRemaining, c.remaining) << c.index << " " << c.fileProgress;
    }
}

TEST(FirmwareProgressTest, TheTimeLabelShowsWholeMinutesOrAnEllipsis) {
    EXPECT_EQ(textForTimeRemaining(125), "2 min");
    // Less than a minute still counts as a known time, unlike the infinite and negative values
    // below.
    EXPECT_EQ(textForTimeRemaining(13.5), "0 min");
    EXPECT_EQ(textForTimeRemaining(kNone), "\u2026");
    EXPECT_EQ(textForTimeRemaining(-1), "\u2026");
}

} // namespace
} // namespace payment::test
