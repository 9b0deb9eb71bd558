// Receipt images to raster bytes, and symbols in every emulation.
//
// The 576 x 2000 receipt (text-like and photo-like) goes from decoded pixels to OnyxPRNT and
// ESC/POS raster bytes, with and without diffusion, from premultiplied ARGB (a cairo surface) and
// from grey rows. The page path goes from PNG bytes to ESC/POS bytes at the 384-dot page width:
// decode, redraw, convert, encode. Decoding is also measured on its own. Aims on one core: plain
// conversion under 0.5 ms, dithered under 4 ms, the page path no slower than Pillow doing the
// same (bench/raster/compare_with_pillow.py). Every benchmark first checks its bytes once
// against the plain per-pixel rules.

#include "bench/raster/Pictures.h"
#include "platform/graphics/PngRows.h"
#include "platform/graphics/ScaledRows.h"
#include "platform/graphics/tests/MemoryRows.h"
#include "printer-extension/PortavoExt.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/tests/ReferenceRaster.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <map>

namespace {

using benchpictures::Layout;
using benchpictures::Picture;

constexpr int64_t kPageWidth = 384;

enum Form { OnyxPRNT, EscPos };

const platform::Bytes& cachedPng(Picture picture, Layout layout) {
    static std::map<std::pair<Picture, Layout>, platform::Bytes> cache;
    auto key = std::make_pair(picture, layout);
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, benchpictures::png(picture, layout)).first;
    }
    return found->second;
}

Picture pictureOf(const benchmark::State& state) {
    return state.range(0) != 0 ? Picture::Photo : Picture::Text;
}

void append(platform::Bytes& commands, const ARGBBitmap& converter, Form form) {
    if (form == OnyxPRNT) {
        SCBBitmap::appendOnyxPRNT(commands, converter, 0, true);
    } else {
        SCBBitmap::appendEscPos(commands, converter, 0, true);
    }
}

rasterdecoder::Form decoderForm(Form form) {
    return form == OnyxPRNT ? rasterdecoder::Form::OnyxPRNT : rasterdecoder::Form::EscPos;
}

// Fails the benchmark when the bytes do not print what the plain rules say.
bool checked(benchmark::State& state, const platform::Bytes& commands, Form form,
             const referenceraster::Dots& dots) {
    std::string difference = referenceraster::check(commands, decoderForm(form), dots);
    if (!difference.empty()) {
        state.SkipWithError(difference.c_str());
        return false;
    }
    return true;
}

uint32_t wordAt(const uint8_t* data, int64_t stride, int64_t x, int64_t y) {
    uint32_t w;
    std::memcpy(&w, data + y * stride + x * 4, 4);
    return w;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void decodePng(benchmark::State& state) {
    const platform::Bytes& data = cachedPng(pictureOf(state), Layout::Rgba);
    for (auto _ : state) {
        CairoImage image = decodePngImage(data);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(decodePng)->ArgNames({"photo"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Our PNG rows, every row read, from RGBA and from grey files.
void decodePngRows(benchmark::State& state) {
    const platform::Bytes& data =
        cachedPng(pictureOf(state), state.range(1) != 0 ? Layout::Grey : Layout::Rgba);
    for (auto _ : state) {
        auto rows = platform::PngRows::open(data);
        for (int64_t y = 0; y < (*rows)->height(); ++y) {
            benchmark::DoNotOptimize((*rows)->nextRow());
        }
    }
}
BENCHMARK(decodePngRows)
    ->ArgNames({"photo", "grey"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Decoded image to raster bytes: conversion (at its own size: read in place), the black rule,
// optional diffusion, and the raster form.
void convertAndEncode(benchmark::State& state) {
    CairoImage image = decodePngImage(cachedPng(pictureOf(state), Layout::Rgba));
    bool diffusion = state.range(1) != 0;
    auto form = static_cast<Form>(state.range(2));
    const uint8_t* data = cairo_image_surface_get_data(image.get());
    int64_t stride = cairo_image_surface_get_stride(image.get());
    platform::Bytes commands;
    auto convert = [&] {
        SCBBitmapConverter converter(image.get(), diffusion, -1, true, 0);
        commands.clear();
        append(commands, converter, form);
    };
    convert();
    auto dots = referenceraster::blackDots(
        benchpictures::kWidth, benchpictures::kHeight,
        [&](int64_t x, int64_t y) { return wordAt(data, stride, x, y); }, diffusion);
    if (!checked(state, commands, form, dots)) {
        return;
    }
    for (auto _ : state) {
        convert();
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["bytes"] = static_cast<double>(commands.size());
}
BENCHMARK(convertAndEncode)
    ->ArgNames({"photo", "diffusion", "escpos"})
    ->ArgsProduct({{0, 1}, {0, 1}, {OnyxPRNT, EscPos}})
    ->Unit(benchmark::kMillisecond);

// Decoded grey pixels to ESC/POS bytes, with and without diffusion.
void convertGrey(benchmark::State& state) {
    auto decoded = platform::PngRows::open(cachedPng(pictureOf(state), Layout::Grey));
    std::vector<uint8_t> pixels;
    for (int64_t y = 0; y < (*decoded)->height(); ++y) {
        const uint8_t* row = (*decoded)->nextRow();
        pixels.insert(pixels.end(), row, row + (*decoded)->width());
    }
    bool diffusion = state.range(1) != 0;
    pngtest::MemoryRows rows(platform::PixelFormat::Grey8, benchpictures::kWidth, pixels);
    platform::Bytes commands;
    auto convert = [&] {
        rows.rewind();
        SCBBitmapConverter converter(rows, diffusion);
        commands.clear();
        append(commands, converter, EscPos);
    };
    convert();
    auto dots = referenceraster::blackDots(
        benchpictures::kWidth, benchpictures::kHeight,
        [&](int64_t x, int64_t y) {
            uint32_t g = pixels[static_cast<size_t>(y * benchpictures::kWidth + x)];
            return 0xFF000000u | g << 16 | g << 8 | g;
        },
        diffusion);
    if (!checked(state, commands, EscPos, dots)) {
        return;
    }
    for (auto _ : state) {
        convert();
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["bytes"] = static_cast<double>(commands.size());
}
BENCHMARK(convertGrey)
    ->ArgNames({"photo", "diffusion"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

platform::Bytes pagePrint(const platform::Bytes& file) {
    auto image = platform::PngRows::open(file);
    int64_t height = (*image)->height() * kPageWidth / (*image)->width();
    platform::ScaledRows receipt(**image, kPageWidth, height);
    SCBBitmapConverter converter(receipt, false);
    platform::Bytes commands;
    SCBBitmap::appendEscPos(commands, converter, 0, true);
    return commands;
}

// The redrawn picture's black dots by the plain rule, read from a separate pass of the rows.
referenceraster::Dots pageDots(const platform::Bytes& file) {
    auto image = platform::PngRows::open(file);
    int64_t height = (*image)->height() * kPageWidth / (*image)->width();
    platform::ScaledRows receipt(**image, kPageWidth, height);
    std::vector<std::vector<uint32_t>> words;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = receipt.nextRow();
        std::vector<uint32_t>& out = words.emplace_back(static_cast<size_t>(kPageWidth));
        for (int64_t x = 0; x < kPageWidth; ++x) {
            uint32_t g = row[x];
            out[static_cast<size_t>(x)] = receipt.format() == platform::PixelFormat::Grey8
                                              ? 0xFF000000u | g << 16 | g << 8 | g
                                              : wordAt(row, 0, x, 0);
        }
    }
    return referenceraster::blackDots(
        kPageWidth, height, [&](int64_t x, int64_t y) { return words[size_t(y)][size_t(x)]; },
        false);
}

// The page's print: PNG bytes decoded row by row, redrawn 384 dots wide, converted and encoded.
// Counts the page faults of one print once the buffers are warm.
void pagePath(benchmark::State& state) {
    const platform::Bytes& file =
        cachedPng(pictureOf(state), state.range(1) != 0 ? Layout::Grey : Layout::Rgba);
    if (!checked(state, pagePrint(file), EscPos, pageDots(file))) {
        return;
    }
    long faults = minorFaults();
    size_t bytes = 0;
    for (auto _ : state) {
        platform::Bytes commands = pagePrint(file);
        bytes = commands.size();
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - faults),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(pagePath)
    ->ArgNames({"photo", "grey"})
    ->ArgsProduct({{0, 1}, {0, 1}})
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
