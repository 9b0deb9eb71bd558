#pragma once

#include "payment/model/KLVJSProposal.h"
#include "payment/model/KLVJSSignupError.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment::cashierWebService {

// The records a server error's data carries for the screens: per-field validation errors of a
// form (none when the server sent none, elements the record refuses left out) and a proposal.
std::optional<std::vector<std::shared_ptr<KLVJSSignupError>>>
fieldValidationErrors(const platform::Error& error);
std::shared_ptr<KLVJSProposal> proposal(const platform::Error& error);

} // namespace payment::cashierWebService
