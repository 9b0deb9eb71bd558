#pragma once

#include <string>

namespace payment {

// Whether a callback URL of this scheme may receive a payment's outcome and transaction code.
// The outcome goes back to the calling app through its own private scheme; schemes whose
// handler is a general program (a browser, a mail or phone client, a file viewer, a script
// runner) would carry the code off to whoever wrote the URL, and the merchant app's own
// schemes would turn the answer into a new request.
bool KLVIsAllowedCallbackScheme(const std::string& scheme);

} // namespace payment
