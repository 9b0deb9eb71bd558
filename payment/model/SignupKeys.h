#pragma once

namespace payment {

// Keys the signup records share with the requests of the web-service client.
inline constexpr const char* kKeyLanguage = "language";
inline constexpr const char* kKeyGetNextStepSessionID = "session_id";
inline constexpr const char* kKeyCheckoutCustomerPhone = "customer_mobile_phone";

} // namespace payment
