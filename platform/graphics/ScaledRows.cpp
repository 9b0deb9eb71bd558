#include "platform/graphics/ScaledRows.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int32_t kOne = 1 << 14;
constexpr int kAcrossShift = 7;               // kept fraction after the first pass
constexpr int kDownShift = 14 + kAcrossShift; // both passes' weights together

using Weights = std::vector<std::pair<int32_t, double>>;

// The source pixels behind output pixel i and how much each counts, summing to 1.
Weights weightsFor(int64_t i, int64_t from, int64_t to) {
    double scale = static_cast<double>(from) / static_cast<double>(to);
    Weights w;
    if (from >= to) {
        double lo = static_cast<double>(i) * scale;
        double hi = lo + scale;
        auto first = static_cast<int64_t>(std::floor(lo));
        auto last = std::min(static_cast<int64_t>(std::ceil(hi)) - 1, from - 1);
        for (int64_t j = first; j <= last; ++j) {
            double cover = std::min(hi, double(j + 1)) - std::max(lo, double(j));
            if (cover > 0) {
                w.emplace_back(static_cast<int32_t>(j), cover / scale);
            }
        }
        return w;
    }
    double centre = std::clamp((static_cast<double>(i) + 0.5) * scale - 0.5, 0.0,
                               static_cast<double>(from - 1));
    auto left = static_cast<int64_t>(std::floor(centre));
    double right = centre - static_cast<double>(left);
    w.emplace_back(static_cast<int32_t>(left), 1.0 - right);
    if (right > 0) {
        w.emplace_back(static_cast<int32_t>(left + 1), right);
    }
    return w;
}

// Weights in fixed point that sum to exactly one, the rounding left on the heaviest.
ScaledRows::Taps tapsFor(int64_t from, int64_t to) {
    std::vector<Weights> all;
    ScaledRows::Taps taps;
    for (int64_t i = 0; i < to; ++i) {
        all.push_back(weightsFor(i, from, to));
        taps.span = std::max(taps.span, static_cast<int32_t>(all.back().size()));
    }
    taps.weights.assign(static_cast<size_t>(to * taps.span), 0);
    for (size_t i = 0; i < all.size(); ++i) {
        taps.first.push_back(all[i].front().first);
        taps.count.push_back(static_cast<int32_t>(all[i].size()));
        int32_t* w = taps.weights.data() + i * static_cast<size_t>(taps.span);
        int32_t total = 0;
        size_t heaviest = 0;
        for (size_t k = 0; k < all[i].size(); ++k) {
            w[k] = static_cast<int32_t>(std::lround(all[i][k].second * kOne));
            total += w[k];
            heaviest = w[k] > w[heaviest] ? k : heaviest;
        }
        w[heaviest] += kOne - total;
    }
    return taps;
}

template <int channels>
void resampleAcross(const uint8_t* source, const ScaledRows::Taps& taps, int64_t width,
                    uint16_t* out) {
    for (int64_t x = 0; x < width; ++x) {
        const int32_t* w = taps.weights.data() + x * taps.span;
        const uint8_t* s = source + static_cast<int64_t>(taps.first[size_t(x)]) * channels;
        int32_t sum[channels] = {};
        for (int32_t k = 0; k < taps.count[size_t(x)]; ++k) {
            for (int c = 0; c < channels; ++c) {
                sum[c] += w[k] * s[k * channels + c];
            }
        }
        for (int c = 0; c < channels; ++c) {
            out[x * channels + c] =
                static_cast<uint16_t>((sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
        }
    }
}

} // namespace

ScaledRows::ScaledRows(PixelRows& source, int64_t width, int64_t height)
    : source_(source), width_(width), height_(height), channels_(bytesPerPixel(source.format())) {
    if (width_ == source_.width() && height_ == source_.height()) {
        return; // handed through untouched
    }
    across_ = tapsFor(source_.width(), width_);
    down_ = tapsFor(source_.height(), height_);
    size_t samples = static_cast<size_t>(width_ * channels_);
    ring_.resize(samples * static_cast<size_t>(down_.span));
    sums_.resize(samples);
    row_.resize(samples);
}

bool ScaledRows::loadThrough(int64_t sourceRow) {
    size_t samples = sums_.size();
    for (; loaded_ <= sourceRow; ++loaded_) {
        const uint8_t* row = source_.nextRow();
        if (row == nullptr) {
            return false;
        }
        uint16_t* out = ring_.data() + static_cast<size_t>(loaded_ % down_.span) * samples;
        if (channels_ == 1) {
            resampleAcross<1>(row, across_, width_, out);
        } else {
            resampleAcross<4>(row, across_, width_, out);
        }
    }
    return true;
}

const uint8_t* ScaledRows::nextRow() {
    if (next_ >= height_) {
        return nullptr;
    }
    if (row_.empty()) {
        ++next_;
        return source_.nextRow();
    }
    size_t y = static_cast<size_t>(next_++);
    int64_t first = down_.first[y];
    int32_t count = down_.count[y];
    if (!loadThrough(first + count - 1)) {
        next_ = height_;
        return nullptr;
    }
    size_t samples = sums_.size();
    std::fill(sums_.begin(), sums_.end(), 1 << (kDownShift - 1));
    const int32_t* w = down_.weights.data() + y * static_cast<size_t>(down_.span);
    for (int32_t k = 0; k < count; ++k) {
        const uint16_t* h = ring_.data() + static_cast<size_t>((first + k) % down_.span) * samples;
        int32_t weight = w[k];
        for (size_t i = 0; i < samples; ++i) {
            sums_[i] += weight * h[i];
        }
    }
    for (size_t i = 0; i < samples; ++i) {
        row_[i] = static_cast<uint8_t>(sums_[i] >> kDownShift);
    }
    return row_.data();
}

} // namespace platform
