#pragma once

#include "platform/ui/Image.h"

#include <string>

namespace payment {

// The key window is wider than 320 points: walkthrough pictures and icons come in their large
// sizes.
bool walkthroughIsLargeWindow();
// The package's walkthrough picture "walkthrough_<name>" (no second prefix), its "_large"
// variant on a large window; none for an empty name.
platform::ui::Image::Ptr walkthroughImageWithShortName(const std::string& name);
// The file name that picture is looked up under; empty for an empty name.
std::string walkthroughImageName(const std::string& name, bool largeWindow);

// The text shown where the card terminal's payments are not supported.
std::string localizedMessageUnsupported();

} // namespace payment
