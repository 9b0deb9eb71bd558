#pragma once

#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::ui::test {

// Compares a picture a test drew with a reviewed reference PNG kept in the repository
// (`reference` is relative to the repository root, e.g. "payment/NRVUIElements/tests/
// references/button-pressed.png"). Pixels may differ by `tolerance` per channel, for
// anti-aliasing. On a mismatch the picture is written beside the build as
// <build>/reference-failures/<name> for review. With TILL_UPDATE_REFERENCES=1 in the
// environment the reference is (re)written instead and the check passes: review the new file
// before committing it.
::testing::AssertionResult matchesReference(const Bytes& png, const std::string& reference,
                                            int tolerance = 8);

} // namespace platform::ui::test
