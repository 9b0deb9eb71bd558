#pragma once

namespace payment {

// Whether a firmware question may be answered from memory. Any other value acts as the first.
enum KLVFirmwareUpdatePolicy : long {
    KLVFirmwareUpdatePolicyCachedIfFresh = 0,
    KLVFirmwareUpdatePolicyAlwaysQuery = 1,
    KLVFirmwareUpdatePolicyCachedOnly = 2,
};

} // namespace payment
