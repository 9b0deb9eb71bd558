#pragma once

namespace payment {

// The JSON key of catalogue identifiers (shelves, products, prices, VAT rates, price items).
inline constexpr const char* NRVJSONKeyId = "id";

} // namespace payment
