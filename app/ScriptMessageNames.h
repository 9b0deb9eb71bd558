#pragma once

#include <array>
#include <string_view>

// The names under which the till page posts its requests, in the order they are registered.
inline constexpr std::array<std::string_view, 12> kScriptMessageNames = {
    "kelvopay",         "barcoderead",    "printHandler",      "printSelect",
    "printImageKKMoon", "playSound",      "iOsmPopImagePrint", "iOsmPopConnect",
    "iOsmPopCashBox",   "iOsmPopDisplay", "iZettlePay",        "iRateApp",
};
