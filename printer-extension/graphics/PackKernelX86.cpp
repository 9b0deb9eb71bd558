/*
 * Vector versions of the row operations for x86-64, one set with SSE2 and one with AVX2. Packing
 * works in blocks of 64 pixels, collects their black bits lowest pixel first, then reverses the
 * bits in each byte before storing; the remaining bytes go through a scalar tail. The darkness
 * functions pass their remaining pixels to the scalar kernel. Results must match the scalar rules
 * exactly, since a single row may be handled partly by vectors and partly by scalar code.
 */
#include "printer-extension/graphics/PackKernels.h"

#if defined(__x86_64__)

#include <cstring>
#include <immintrin.h>

// SSE2 is part of every x86-64 processor; AVX2 code is compiled for its functions only and runs
// only where the processor reports it.
#define TILL_AVX2 __attribute__((target("avx2")))

namespace raster {

namespace {

constexpr uint32_t kAlphaBits = 0xFF000000u;

// ORed into each pixel, these bits make alpha non-zero in opaque mode, so the vector transparency
// test then fails without a branch. The component sums leave alpha out and are not affected.
uint32_t opaqueBits(bool opaque) {
    return opaque ? kAlphaBits : 0u;
}

// Packs the tail bytes of a row one pixel at a time.
int64_t packWordsTail(const uint32_t* pixels, int64_t from, int64_t bytes, uint8_t* out,
                      bool opaque, int64_t last) {
    // `from` is the first byte the vector loop did not write, and `last` carries its result on, so
    // a blank tail keeps the earlier index.
    for (int64_t i = from; i < bytes; ++i) {
        unsigned b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            b = b << 1 | blackWord(pixels[i * 8 + bit], opaque);
        }
        out[i] = static_cast<uint8_t>(b);
        last = b != 0 ? i : last;
    }
    return last;
}

// The grey counterpart of packWordsTail, with the same handling of `from` and `last`.
int64_t packGreyTail(const uint8_t* pixels, int64_t from, int64_t bytes, uint8_t* out,
                     int64_t last) {
    for (int64_t i = from; i < bytes; ++i) {
        unsigned b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            b = b << 1 | blackGrey(pixels[i * 8 + bit]);
        }
        out[i] = static_cast<uint8_t>(b);
        last = b != 0 ? i : last;
    }
    return last;
}

// Stores eight packed bytes whose bits came lowest pixel first.
int64_t storeEight(uint64_t lowFirst, uint8_t* out, int64_t at, int64_t last) {
    // Vector masks put the first pixel in bit 0, but the output wants it in bit 7. Only the bits
    // within each byte are turned round; the bytes are already in order, because a little-endian
    // store writes the lowest one first. For example, a block whose only black pixel is pixel 0
    // goes from 0x01 to 0x80 in the first byte.
    uint64_t packed = reverseBitsInBytes(lowFirst);
    std::memcpy(out + at, &packed, 8);
    return lastInkOf(packed, at, last);
}

// ---- SSE2: four pixels a vector ----

unsigned sse2Black4(const uint32_t* p, __m128i ob) {
    // The load is unaligned, so a row may start at any pixel address.
    const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), ob);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i sum = _mm_add_epi32(
        _mm_add_epi32(_mm_and_si128(v, byte), _mm_and_si128(_mm_srli_epi32(v, 8), byte)),
        _mm_and_si128(_mm_srli_epi32(v, 16), byte));
    // The operands are swapped to express sum < kBlackSum: a sum of 380 is dark, 381 is not.
    const __m128i dark = _mm_cmpgt_epi32(_mm_set1_epi32(kBlackSum), sum);
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128());
    // Keeps dark lanes that are not clear, then gathers one sign bit per lane, with pixel 0 in bit
    // 0.
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(clear, dark))));
}

int64_t sse2PackWords(const uint32_t* pixels, int64_t bytes, uint8_t* out, bool opaque) {
    const __m128i ob = _mm_set1_epi32(static_cast<int>(opaqueBits(opaque)));
    int64_t last = -1;
    int64_t i = 0;
    // Each pass needs 64 pixels, that is eight whole output bytes. With 10 bytes to pack, one pass
    // writes bytes 0 to 7 and the tail writes 8 and 9.
    for (; i + 8 <= bytes; i += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 16; ++k) {
            bits |= uint64_t{sse2Black4(pixels + i * 8 + k * 4, ob)} << (4 * k);
        }
        last = storeEight(bits, out, i, last);
    }
    return packWordsTail(pixels, i, bytes, out, opaque, last);
}

int64_t sse2PackGrey(const uint8_t* pixels, int64_t bytes, uint8_t* out) {
    const __m128i threshold = _mm_set1_epi8(static_cast<char>(kBlackGrey));
    int64_t last = -1;
    int64_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i * 8 + k * 16));
            // SSE2 has no unsigned greater-or-equal for bytes, so the test is max(v, threshold) ==
            // v. Grey 127 equals its maximum and is light; 126 becomes 127, differs, and is black.
            unsigned light = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, threshold), v)));
            // Inverting the mask also sets its upper 16 bits; without the 0xFFFF they would spill
            // into the pixels of the next groups.
            bits |= uint64_t{~light & 0xFFFFu} << (16 * k);
        }
        last = storeEight(bits, out, i, last);
    }
    return packGreyTail(pixels, i, bytes, out, last);
}

// 255 - min(255, sum / 2) in 32-bit lanes; the values fit 16 bits, so the 16-bit minimum serves.
__m128i sse2DarknessOfSum(__m128i sum) {
    // White has the sum 765, halved to 382, capped at 255, and gives 0; black has the sum 0 and
    // gives 255.
    const __m128i full = _mm_set1_epi32(255);
    return _mm_sub_epi32(full, _mm_min_epi16(_mm_srli_epi32(sum, 1), full));
}

void sse2DarknessWords(const uint32_t* pixels, int64_t count, int32_t* out, bool opaque) {
    const __m128i ob = _mm_set1_epi32(static_cast<int>(opaqueBits(opaque)));
    const __m128i byte = _mm_set1_epi32(0xFF);
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)), ob);
        const __m128i sum = _mm_add_epi32(
            _mm_add_epi32(_mm_and_si128(v, byte), _mm_and_si128(_mm_srli_epi32(v, 8), byte)),
            _mm_and_si128(_mm_srli_epi32(v, 16), byte));
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128());
        // A transparent pixel is forced to 0, the same value as white, whatever its colour
        // components hold.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_andnot_si128(clear, sse2DarknessOfSum(sum)));
    }
    // Up to three pixels remain. Both pointers advance by the same `i`, since there is one output
    // value per pixel.
    kScalarKernel.darknessWords(pixels + i, count - i, out + i, opaque);
}

void sse2DarknessGrey(const uint8_t* pixels, int64_t count, int32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        int32_t four;
        // Copies exactly four bytes, so the load neither reads beyond the pixels nor needs
        // alignment.
        std::memcpy(&four, pixels + i, 4);
        // Interleaving with zeros twice widens each byte to a 32-bit lane and keeps pixel order.
        const __m128i g =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128i sum = _mm_add_epi32(g, _mm_add_epi32(g, g));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sse2DarknessOfSum(sum));
    }
    kScalarKernel.darknessGrey(pixels + i, count - i, out + i);
}

bool sse2Available() {
    return true;
}

// ---- AVX2: eight pixels a vector, the three components summed by two multiply-adds ----

TILL_AVX2 __m256i avx2Sum(__m256i v) {
    // The first step multiplies the bytes by 1, 1, 1, 0 and adds neighbours, which drops alpha;
    // the second adds the two 16-bit halves of each pixel. The intermediate sums reach at most
    // 510, so the signed 16-bit lanes do not saturate.
    return _mm256_madd_epi16(_mm256_maddubs_epi16(v, _mm256_set1_epi32(0x00010101)),
                             _mm256_set1_epi16(1));
}

TILL_AVX2 __m256i avx2Transparent(__m256i v) {
    // Opaque mode must already be ORed into `v`; this test looks at alpha alone.
    return _mm256_cmpeq_epi32(_mm256_srli_epi32(v, 24), _mm256_setzero_si256());
}

TILL_AVX2 unsigned avx2Black8(const uint32_t* p, __m256i ob) {
    const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), ob);
    const __m256i dark = _mm256_cmpgt_epi32(_mm256_set1_epi32(kBlackSum), avx2Sum(v));
    return static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(avx2Transparent(v), dark))));
}

TILL_AVX2 int64_t avx2PackWords(const uint32_t* pixels, int64_t bytes, uint8_t* out, bool opaque) {
    const __m256i ob = _mm256_set1_epi32(static_cast<int>(opaqueBits(opaque)));
    int64_t last = -1;
    int64_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            // Eight pixels make exactly one output byte, so mask k goes to byte k of the block.
            bits |= uint64_t{avx2Black8(pixels + (i + k) * 8, ob)} << (8 * k);
        }
        last = storeEight(bits, out, i, last);
    }
    return packWordsTail(pixels, i, bytes, out, opaque, last);
}

TILL_AVX2 int64_t avx2PackGrey(const uint8_t* pixels, int64_t bytes, uint8_t* out) {
    const __m256i threshold = _mm256_set1_epi8(static_cast<char>(kBlackGrey));
    int64_t last = -1;
    int64_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 2; ++k) {
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i * 8 + k * 32));
            auto light = static_cast<uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, threshold), v)));
            // The mask fills all 32 bits, so its complement needs no trimming before it is
            // widened, unlike the 16-bit SSE2 mask.
            bits |= uint64_t{~light} << (32 * k);
        }
        last = storeEight(bits, out, i, last);
    }
    return packGreyTail(pixels, i, bytes, out, last);
}

TILL_AVX2 __m256i avx2DarknessOfSum(__m256i sum) {
    const __m256i full = _mm256_set1_epi32(255);
    // AVX2 has a 32-bit minimum, so the 16-bit one of the SSE2 version is not needed here.
    return _mm256_sub_epi32(full, _mm256_min_epi32(_mm256_srli_epi32(sum, 1), full));
}

TILL_AVX2 void avx2DarknessWords(const uint32_t* pixels, int64_t count, int32_t* out, bool opaque) {
    const __m256i ob = _mm256_set1_epi32(static_cast<int>(opaqueBits(opaque)));
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i)), ob);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_andnot_si256(avx2Transparent(v), avx2DarknessOfSum(avx2Sum(v))));
    }
    kScalarKernel.darknessWords(pixels + i, count - i, out + i, opaque);
}

TILL_AVX2 void avx2DarknessGrey(const uint8_t* pixels, int64_t count, int32_t* out) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Loads only eight bytes and widens each to a 32-bit lane.
        const __m256i g =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + i)));
        const __m256i sum = _mm256_add_epi32(g, _mm256_add_epi32(g, g));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), avx2DarknessOfSum(sum));
    }
    kScalarKernel.darknessGrey(pixels + i, count - i, out + i);
}

bool avx2Available() {
    // Asks the running processor. The answer must be true before another function of this kernel
    // is called, because an AVX2 instruction faults on a processor without it.
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace

// The extern declarations in PackKernels.h give these constants external linkage; without them a
// const at namespace scope would be visible only here.
const PackKernel kSse2Kernel{"sse2",       sse2Available,     sse2PackWords,
                             sse2PackGrey, sse2DarknessWords, sse2DarknessGrey};
const PackKernel kAvx2Kernel{"avx2",       avx2Available,     avx2PackWords,
                             avx2PackGrey, avx2DarknessWords, avx2DarknessGrey};

} // namespace raster

#endif
