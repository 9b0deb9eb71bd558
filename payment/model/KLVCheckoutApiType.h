#pragma once

namespace payment {

// How a card is charged.
enum KLVCheckoutApiType : int {
    // A card scheme without an API of its own: its reader entry's API applies.
    KLVCheckoutApiTypeNone = 0,
    KLVCheckoutApiTypeTriangle = 1,
    KLVCheckoutApiTypeTxGw = 2,
    KLVCheckoutApiTypeTxGwEcom = 3,
};

inline constexpr const char* kKLVApiTypeTriangle = "triangle";
inline constexpr const char* kKLVApiTypeTxGw = "txgw";
inline constexpr const char* kKLVApiTypeTxGwEcom = "txgw_ecom_reader";

} // namespace payment
