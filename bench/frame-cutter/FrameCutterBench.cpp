// Cutting a burst of DEZ+ frames received in one buffer: the time per frame stays flat from 100
// to 10,000 frames when the cutter is linear in the burst. Each frame is checked (isValid) as
// the link does.

#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"

#include <benchmark/benchmark.h>

namespace {

// A NACK frame as the reader sends it.
const platform::Bytes kFrame = platform::bytesFromHex("02 00 04 05 80 01 FF F8 A2 16 03");

void cutBurst(benchmark::State& state) {
    const auto frames = static_cast<size_t>(state.range(0));
    platform::Bytes burst;
    burst.reserve(frames * kFrame.size());
    for (size_t i = 0; i < frames; ++i) {
        burst.insert(burst.end(), kFrame.begin(), kFrame.end());
    }
    for (auto _ : state) {
        payment::KLVFrameCutter cutter;
        cutter.append(burst);
        size_t valid = 0;
        while (auto frame = cutter.takeFrame()) {
            valid += frame->isValid() ? 1 : 0;
        }
        if (valid != frames) {
            state.SkipWithError("a frame was lost or read as invalid");
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
}

} // namespace

BENCHMARK(cutBurst)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
