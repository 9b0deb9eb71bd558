#pragma once

#include "payment/reader-setup/firmware/KLVFirmwareDownload.h"

#include <string>

namespace payment {

// What the progress bar and the time label show.
struct KLVFirmwareProgress {
    double progress = 0;
    double secondsRemaining = 0; // +infinity: no estimate yet
};

// The progress over all files of an update: the bytes of the files before `index`, plus the
// transferred part of the current one, over all bytes; the time adds 13.5 s for each file not
// yet finished (a reboot) to what the elapsed time says about the rest.
KLVFirmwareProgress overallFirmwareProgress(const KLVFirmwareFileList& files, long index,
                                            double fileProgress, double secondsElapsed);

// Minutes only, short: "2 min"; "…" for no estimate.
std::string textForTimeRemaining(double seconds);

} // namespace payment
