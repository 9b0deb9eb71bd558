#pragma once

#include "tools/backend-double/BackendDouble.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace backenddouble::signup {

// A step whose only screen waits: a poll screen of `pollSeconds` ("poll_time") with `buttons`.
nlohmann::json pollStep(const std::string& sessionId, double pollSeconds,
                        const nlohmann::json& buttons = nlohmann::json::array());

// "uploadIdImage" checked as the back end does (session, field, "image/jpeg", one line of
// Base64 holding a whole JPEG) and answered with the reference `prefix` + field ref + "-" + n,
// n counting from 1 again each time the rules are set, or with -32602 naming what is wrong.
// Answers `times` uploads (any number when 0).
nlohmann::json storedUpload(const std::string& prefix, int times = 0);
// "uploadIdImage" refused with the server's error, once.
nlohmann::json refusedUpload(long code, const std::string& title, const std::string& message);

// What the double saw, since the rules were last set, of the uploads answered by
// storedUpload(prefix) rules, in order:
// {"session_id", "field_ref", "mime_type", "jpeg", "width", "height", "reference", "problems"}.
std::vector<nlohmann::json> uploadsSeen(const BackendDouble& backend, const std::string& prefix);

} // namespace backenddouble::signup
