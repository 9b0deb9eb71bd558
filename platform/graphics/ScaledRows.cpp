/*
 * Scales a picture row by row in two passes with fixed-point weights. The constructor works out
 * the weights for both directions. nextRow then has loadThrough pull the source rows it needs,
 * each resampled across into a ring of 16-bit rows, and blends the ring rows down into one 8-bit
 * output row. Shrinking averages the source pixels by covered area, and enlarging interpolates
 * between two neighbours. On x86-64, SSE2 code does the down pass and most four-channel across
 * passes; elsewhere plain loops do the same sums.
 */
#include "platform/graphics/ScaledRows.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// The weight 1.0, or 16384. It must fit a signed 16-bit lane for the SSE2 multiply-add, which 1 <<
// 15 would not.
constexpr int32_t kOne = 1 << 14;
// White gives 255 * 16384 >> 7 = 32640, which still fits a signed 16-bit lane in the second pass;
// a shift of 6 would give 65280 and read as negative.
constexpr int kAcrossShift = 7;               // kept fraction after the first pass
constexpr int kDownShift = 14 + kAcrossShift; // both passes' weights together

using Weights = std::vector<std::pair<int32_t, double>>;

// The source pixels behind output pixel i and how much each counts, summing to 1.
Weights weightsFor(int64_t i, int64_t from, int64_t to) {
    double scale = static_cast<double>(from) / static_cast<double>(to);
    Weights w;
    if (from >= to) {
        // Shrinking: output pixel i covers the source from lo to hi. From 5 pixels to 2, scale is
        // 2.5 and pixel 0 covers 0 to 2.5, so pixels 0, 1 and 2 weigh 0.4, 0.4 and 0.2.
        double lo = static_cast<double>(i) * scale;
        double hi = lo + scale;
        auto first = static_cast<int64_t>(std::floor(lo));
        // The upper bound keeps a hi that was rounded up past the end from naming a pixel beyond
        // the source.
        auto last = std::min(static_cast<int64_t>(std::ceil(hi)) - 1, from - 1);
        for (int64_t j = first; j <= last; ++j) {
            double cover = std::min(hi, double(j + 1)) - std::max(lo, double(j));
            if (cover > 0) {
                w.emplace_back(static_cast<int32_t>(j), cover / scale);
            }
        }
        return w;
    }
    // Enlarging: pixel centres are lined up, and the clamp repeats the edge pixel. From 2 pixels
    // to 4, output 1 has its centre at 1.5 * 0.5 - 0.5 = 0.25, so pixel 0 weighs 0.75 and pixel 1
    // weighs 0.25.
    double centre = std::clamp((static_cast<double>(i) + 0.5) * scale - 0.5, 0.0,
                               static_cast<double>(from - 1));
    auto left = static_cast<int64_t>(std::floor(centre));
    double right = centre - static_cast<double>(left);
    w.emplace_back(static_cast<int32_t>(left), 1.0 - right);
    // At the last source pixel right is 0, and left + 1 would lie outside the source.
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
        // The largest tap count becomes the stride of the weight table; shorter entries leave
        // zeros at their end.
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
        // Three equal thirds round to 5461 each, 16383 in all, so the first one becomes 5462. With
        // an exact sum, an area of one colour keeps its value.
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
            // Half of the dropped fraction is added first, so the shift rounds to nearest.
            out[x * channels + c] =
                static_cast<uint16_t>((sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
        }
    }
}

// Samples `from` onwards of one output row: the weighted sum of the rows it is made of.
void resampleDownFrom(size_t from, const uint16_t* const* rows, const int32_t* w, int32_t count,
                      size_t samples, uint8_t* out) {
    for (size_t i = from; i < samples; ++i) {
        // Starts at one half for rounding. The largest sum, 32640 * 16384 + 2^20, stays below
        // 2^31.
        int32_t sum = 1 << (kDownShift - 1);
        for (int32_t k = 0; k < count; ++k) {
            sum += w[k] * rows[k][i];
        }
        out[i] = static_cast<uint8_t>(sum >> kDownShift);
    }
}

// Gives every output pixel an even number of taps over adjacent source pixels, padding with a
// zero weight inside the row, so the taps can be taken two at a time. Needs a source of 2 or more.
void pairUp(ScaledRows::Taps& taps, int64_t from) {
    // An odd span grows by one, 3 to 4 for instance, so the table is rebuilt with the wider
    // stride.
    int32_t span = taps.span + taps.span % 2;
    std::vector<int32_t> weights(taps.count.size() * static_cast<size_t>(span), 0);
    for (size_t i = 0; i < taps.count.size(); ++i) {
        const int32_t* w = taps.weights.data() + i * static_cast<size_t>(taps.span);
        int32_t* out = weights.data() + i * static_cast<size_t>(span);
        int32_t count = taps.count[i];
        bool padBefore = count % 2 == 1 && taps.first[i] + count >= from;
        std::copy(w, w + count, out + (padBefore ? 1 : 0));
        taps.first[i] -= padBefore ? 1 : 0;
        taps.count[i] += count % 2;
    }
    taps.weights = std::move(weights);
    taps.span = span;
}

#if defined(__x86_64__)

// Two weights side by side, as the 16-bit multiply-add takes them.
__m128i weightPair(int32_t first, int32_t second) {
    // The first weight goes in the low half, matching the order of the interleaved samples: 1 and
    // 2 give 0x00020001. The mask keeps the first from spilling into the second.
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(second) << 16 |
                                               (static_cast<uint32_t>(first) & 0xFFFF)));
}

// Four channels, two adjacent source pixels a step: their bytes interleaved channel by channel
// and multiplied by the two weights in one multiply-add.
void resampleAcross4(const uint8_t* source, const ScaledRows::Taps& taps, int64_t width,
                     uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    for (int64_t x = 0; x < width; ++x) {
        const int32_t* w = taps.weights.data() + x * taps.span;
        const uint8_t* s = source + static_cast<int64_t>(taps.first[size_t(x)]) * 4;
        __m128i sum = _mm_set1_epi32(1 << (kAcrossShift - 1));
        // Steps by two and reads w[k + 1], so the tap counts must be even, as pairUp leaves them.
        for (int32_t k = 0; k < taps.count[size_t(x)]; k += 2) {
            __m128i two = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * 4)), zero);
            // Puts each channel of the first pixel beside the same channel of the second, so one
            // multiply-add gives four channel sums.
            __m128i pairs = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(pairs, weightPair(w[k], w[k + 1])));
        }
        sum = _mm_srai_epi32(sum, kAcrossShift);
        // The sums are at most 32640, so the signed pack does not clip them. The low 8 bytes are
        // one output pixel.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 4), _mm_packs_epi32(sum, sum));
    }
}

// Eight samples a step, two source rows at a time.
void resampleDown(const uint16_t* const* rows, const int32_t* w, int32_t count, size_t samples,
                  uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (kDownShift - 1));
    size_t i = 0;
    for (; i + 8 <= samples; i += 8) {
        __m128i low = half;
        __m128i high = half;
        for (int32_t k = 0; k < count; k += 2) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            // The down weights are not paired up, so an odd last row is joined with zeros.
            __m128i b = k + 1 < count
                            ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i))
                            : zero;
            __m128i pair = weightPair(w[k], k + 1 < count ? w[k + 1] : 0);
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pair));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pair));
        }
        __m128i words =
            _mm_packs_epi32(_mm_srai_epi32(low, kDownShift), _mm_srai_epi32(high, kDownShift));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
    // Finishes the samples left over when the count is not a multiple of 8.
    resampleDownFrom(i, rows, w, count, samples, out);
}

#else

void resampleAcross4(const uint8_t* source, const ScaledRows::Taps& taps, int64_t width,
                     uint16_t* out) {
    resampleAcross<4>(source, taps, width, out);
}

void resampleDown(const uint16_t* const* rows, const int32_t* w, int32_t count, size_t samples,
                  uint8_t* out) {
    resampleDownFrom(0, rows, w, count, samples, out);
}

#endif

} // namespace

// Keeps a reference to the source, which must outlive this object.
ScaledRows::ScaledRows(PixelRows& source, int64_t width, int64_t height)
    : source_(source), width_(width), height_(height), channels_(bytesPerPixel(source.format())) {
    // Leaves row_ empty, which nextRow takes as the sign to pass source rows on.
    if (width_ == source_.width() && height_ == source_.height()) {
        return; // handed through untouched
    }
    across_ = tapsFor(source_.width(), width_);
    down_ = tapsFor(source_.height(), height_);
    // The paired code loads two pixels at once, so a source one pixel wide keeps its single taps
    // and takes the plain loop.
    if (channels_ == 4 && source_.width() >= 2) {
        pairUp(across_, source_.width());
    }
    size_t samples = static_cast<size_t>(width_ * channels_);
    // Holds as many rows as one output row can need, so memory does not grow with the height of
    // the source.
    ring_.resize(samples * static_cast<size_t>(down_.span));
    taken_.resize(static_cast<size_t>(down_.span));
    row_.resize(samples);
}

bool ScaledRows::loadThrough(int64_t sourceRow) {
    size_t samples = row_.size();
    // Source rows can only be read forwards. When enlarging, several output rows may need the same
    // ones, and the loop then has nothing to do.
    for (; loaded_ <= sourceRow; ++loaded_) {
        const uint8_t* row = source_.nextRow();
        if (row == nullptr) {
            return false;
        }
        // Overwrites the row loaded span rows earlier, which later output rows no longer need
        // because their first row never moves back. With a span of 3, source row 7 goes to slot 1.
        uint16_t* out = ring_.data() + static_cast<size_t>(loaded_ % down_.span) * samples;
        if (channels_ == 1) {
            resampleAcross<1>(row, across_, width_, out);
        } else if (source_.width() >= 2) {
            resampleAcross4(row, across_, width_, out);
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
        // Skips to the end, so that every later call gives null too.
        next_ = height_;
        return nullptr;
    }
    for (int32_t k = 0; k < count; ++k) {
        // Lists the rows in source order to match their weights, wherever the ring wraps: with a
        // span of 3 and first at 5, the slots are 2, 0 and 1.
        taken_[size_t(k)] =
            ring_.data() + static_cast<size_t>((first + k) % down_.span) * row_.size();
    }
    resampleDown(taken_.data(), down_.weights.data() + y * static_cast<size_t>(down_.span), count,
                 row_.size(), row_.data());
    return row_.data();
}

} // namespace platform
