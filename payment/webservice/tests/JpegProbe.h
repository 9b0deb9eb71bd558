#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <optional>

#include <jpeglib.h>

namespace payment::test {

// What a JPEG's header tells: its size, its colour components and its luminance quantisation
// table (natural order), which fixes the quality it was written at.
struct JpegFacts {
    int width = 0;
    int height = 0;
    int components = 0;
    std::array<unsigned, DCTSIZE2> luminanceTable{};
};

namespace jpegprobe {

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

inline void keepQuiet(j_common_ptr) {}

inline void useFailure(jpeg_error_mgr*& err, Failure& failure) {
    err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jumpBack;
    failure.manager.output_message = keepQuiet;
}

inline void copyTable(const JQUANT_TBL* table, JpegFacts& facts) {
    for (int i = 0; table && i < DCTSIZE2; ++i) {
        facts.luminanceTable[i] = table->quantval[i];
    }
}

} // namespace jpegprobe

// None for bytes that are not a readable JPEG.
inline std::optional<JpegFacts> probeJpeg(const platform::Bytes& data) {
    jpeg_decompress_struct info;
    jpegprobe::Failure failure;
    jpegprobe::useFailure(info.err, failure);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    JpegFacts facts;
    facts.width = static_cast<int>(info.image_width);
    facts.height = static_cast<int>(info.image_height);
    facts.components = info.num_components;
    jpegprobe::copyTable(info.quant_tbl_ptrs[0], facts);
    jpeg_destroy_decompress(&info);
    return facts;
}

// The luminance table libjpeg writes for `quality` (1 to 100).
inline std::array<unsigned, DCTSIZE2> luminanceTableForQuality(int quality) {
    jpeg_compress_struct info;
    jpegprobe::Failure failure;
    jpegprobe::useFailure(info.err, failure);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    JpegFacts facts;
    jpegprobe::copyTable(info.quant_tbl_ptrs[0], facts);
    jpeg_destroy_compress(&info);
    return facts.luminanceTable;
}

} // namespace payment::test
