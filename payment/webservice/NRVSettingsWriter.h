#pragma once

#include "payment/model/Value.h"

#include "platform/foundation/Error.h"

#include <functional>
#include <optional>

namespace payment {

// The back-end side of a settings write: the web service sends {key: value} as the merchant's
// settings ("updateDetails") and answers with the settings the back end holds afterwards.
class NRVSettingsWriter {
public:
    // `settings` is the answer's settings object (none when it has none); `error` is set when the
    // call failed.
    using Completion =
        std::function<void(std::optional<Json> settings, std::optional<platform::Error> error)>;

    virtual ~NRVSettingsWriter() = default;
    virtual void updateSettings(const Json& settings, Completion completion) = 0;
};

} // namespace payment
