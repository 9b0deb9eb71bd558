#pragma once

#include <optional>
#include <string>

namespace payment {

// The place a partner logo is shown in.
enum KLVCobrandingImageUsage : long {
    KLVCobrandingImageUsageUnknown = 0,
    KLVCobrandingImageUsageShelf = 1,
    KLVCobrandingImageUsageCart = 2,
    KLVCobrandingImageUsageSignature = 3,
    KLVCobrandingImageUsageSignatureElv = 4,
    KLVCobrandingImageUsageLogin = 5,
    KLVCobrandingImageUsageSignatureElvLong = 6,
};

// The back end's usage text compared exactly; unknown for an empty, absent or unlisted text.
KLVCobrandingImageUsage cobrandingImageUsageForString(const std::optional<std::string>& text);

} // namespace payment
