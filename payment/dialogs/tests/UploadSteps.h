#pragma once

#include "payment/dialogs/tests/SignupHarness.h"

namespace payment::test {

// A picture field as the back end writes it (its record carries no validation).
inline nlohmann::json imageField(const char* ref) {
    return {{"ref", ref},
            {"type", "upload_image"},
            {"title", "Identity card"},
            {"subtitle", "Front side, all corners visible"},
            {"placeholder_text", "Front side"}};
}

// One upload screen with these picture fields and a "Send" button that respects validity.
inline nlohmann::json uploadStep(nlohmann::json fields) {
    nlohmann::json send = button("send", "Send", "submit_all");
    send["apply_validation"] = true;
    nlohmann::json screen = {
        {"type", "upload_image"},
        {"ref", "documents"},
        {"title", "Your documents"},
        {"sections", nlohmann::json::array({{{"ref", "docs"}, {"fields", std::move(fields)}}})},
        {"buttons", nlohmann::json::array({send})}};
    return step("s-up", nlohmann::json::array({screen}));
}

} // namespace payment::test
