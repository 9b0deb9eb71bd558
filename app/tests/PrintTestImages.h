#pragma once

#include "platform/foundation/Bytes.h"

#include <string>

namespace printtest {

// An all-black PNG of the size, as the page sends it: "data:image/png;base64,...".
std::string blackPngDataURL(int width, int height);
platform::Bytes blackPng(int width, int height);

// The OnyxPRNT job that prints an all-black image of the size and cuts: ESC @, bands of 8 full
// rows, LF ESC d 3.
platform::Bytes onyxBlackJob(int width, int height);

} // namespace printtest
