#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace payment {

// libjpeg ends the process on an error unless its error exit jumps back to the caller: a
// coder's error manager points here, and the caller's setjmp on `jump` takes the failure.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void jpegJumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

inline void jpegKeepQuiet(j_common_ptr) {}

// The error manager for a coder's `err`, silent and jumping back to `failure.jump`.
inline jpeg_error_mgr* quietJpegErrors(JpegFailure& failure) {
    jpeg_error_mgr* manager = jpeg_std_error(&failure.manager);
    manager->error_exit = jpegJumpBack;
    manager->output_message = jpegKeepQuiet;
    return manager;
}

} // namespace payment
