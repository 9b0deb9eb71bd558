// Receipt images to raster bytes, and symbols in every emulation.
//
// The 576 x 2000 receipt (text-like and photo-like) goes from decoded PNG to OnyxPRNT and ESC/POS
// raster bytes, with and without diffusion; PNG decoding is measured on its own. Aims: under
// 3 ms without diffusion and under 8 ms with it, on one core.

#include "printer-extension/PortavoExt.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kWidth = 576;
constexpr int64_t kHeight = 2000;

enum Picture { Text, Photo };
enum Form { OnyxPRNT, EscPos };

const platform::Bytes& png(Picture picture) {
    static const platform::Bytes text = [] {
        CairoImage image = testimages::receipt(kWidth, kHeight);
        return testimages::encodePng(image.get());
    }();
    static const platform::Bytes photo = [] {
        CairoImage image = testimages::photo(kWidth, kHeight);
        return testimages::encodePng(image.get());
    }();
    return picture == Text ? text : photo;
}

void decodePng(benchmark::State& state) {
    const platform::Bytes& data = png(static_cast<Picture>(state.range(0)));
    for (auto _ : state) {
        CairoImage image = decodePngImage(data);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(decodePng)->ArgNames({"photo"})->Arg(Text)->Arg(Photo)->Unit(benchmark::kMillisecond);

// Decoded image to raster bytes: conversion (scaling at 1:1, the black rule, optional diffusion)
// and the raster form.
void convertAndEncode(benchmark::State& state) {
    CairoImage image = decodePngImage(png(static_cast<Picture>(state.range(0))));
    bool diffusion = state.range(1) != 0;
    auto form = static_cast<Form>(state.range(2));
    size_t bytes = 0;
    for (auto _ : state) {
        SCBBitmapConverter converter(image.get(), diffusion, -1, true, 0);
        platform::Bytes commands;
        if (form == OnyxPRNT) {
            SCBBitmap::appendOnyxPRNT(commands, converter, 0, true);
        } else {
            SCBBitmap::appendEscPos(commands, converter, 0, true);
        }
        bytes = commands.size();
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(convertAndEncode)
    ->ArgNames({"photo", "diffusion", "escpos"})
    ->ArgsProduct({{Text, Photo}, {0, 1}, {OnyxPRNT, EscPos}})
    ->Unit(benchmark::kMillisecond);

constexpr PortavoExtEmulation kEmulations[] = {
    PortavoExtEmulationOnyxPRNT,  PortavoExtEmulationOnyxLine,     PortavoExtEmulationOnyxGraphic,
    PortavoExtEmulationEscPos,    PortavoExtEmulationEscPosMobile, PortavoExtEmulationOnyxDotImpact,
    PortavoExtEmulationOnyxPRNTL,
};

const platform::Bytes kSymbolData =
    platform::bytesOf("https://till.example/r/2026-12-14/0042?sum=12.50");

void qrCode(benchmark::State& state) {
    PortavoExtEmulation emulation = kEmulations[state.range(0)];
    for (auto _ : state) {
        auto builder = PortavoExt::createCommandBuilder(emulation);
        builder->appendQrCodeData(kSymbolData, 1, 1, 4);
        benchmark::DoNotOptimize(builder->commands().data());
    }
    state.SetLabel("emulation " + std::to_string(emulation));
}
BENCHMARK(qrCode)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void pdf417(benchmark::State& state) {
    PortavoExtEmulation emulation = kEmulations[state.range(0)];
    for (auto _ : state) {
        auto builder = PortavoExt::createCommandBuilder(emulation);
        builder->appendPdf417Data(kSymbolData, 0, 4, 2, 2, 3);
        benchmark::DoNotOptimize(builder->commands().data());
    }
    state.SetLabel("emulation " + std::to_string(emulation));
}
BENCHMARK(pdf417)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
