/*
 * Turns the sizes of an update's files and the state of its current transfer into an overall
 * fraction and a remaining time, and words that time for a label.
 */
#include "payment/reader-setup/firmware/KLVFirmwareProgress.h"

#include <cmath>
#include <limits>

namespace payment {
namespace {

constexpr double kSecondsPerUnfinishedFile = 13.5;
constexpr double kEstimateThreshold = 0.03;

// A missing file or an index past the end counts as zero bytes.
double lengthOf(const KLVFirmwareFileList& files, size_t index) {
    return index < files.size() && files[index] ? double(files[index]->size()) : 0.0;
}

} // namespace

KLVFirmwareProgress overallFirmwareProgress(const KLVFirmwareFileList& files, long index,
                                            double fileProgress, double secondsElapsed) {
    constexpr double none = std::numeric_limits<double>::infinity();
    double total = 0;
    double done = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        total += lengthOf(files, i);
        if (long(i) < index) {
            done += lengthOf(files, i);
        }
    }
    const double current = index >= 0 ? lengthOf(files, size_t(index)) : 0.0;
    const double overall = (done + current * fileProgress) / total;
    // An empty list, or one without any bytes, divides zero by zero; it shows as no progress and
    // no estimate.
    if (!std::isfinite(overall)) {
        return {0, none};
    }
    if (overall <= kEstimateThreshold) {
        return {overall, none};
    }
    // Files of 100 and 300 bytes, index 1, half sent after 60 s: 250/400 = 0.625, so 13.5 +
    // 0.375/0.625 * 60 = 49.5 s.
    const double unfinished = double(files.size()) - double(index);
    return {overall,
            kSecondsPerUnfinishedFile * unfinished + (1 - overall) / overall * secondsElapsed};
}

std::string textForTimeRemaining(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        return "\u2026";
    }
    // The cast drops the fraction: 150 s gives "2 min", 49.5 s gives "0 min".
    return std::to_string(static_cast<long long>(seconds / 60)) + " min";
}

} // namespace payment
