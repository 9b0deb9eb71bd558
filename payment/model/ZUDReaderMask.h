#pragma once

namespace payment {

// The reader kinds a checkout preference stands for, as bits.
enum ZUDReaderMask : long {
    ZUDReaderMaskPinPlus = 1,
    ZUDReaderMaskDatecs = 2,
    ZUDReaderMaskBluepad = 8,
    ZUDReaderMaskAdyen = 16,
};

} // namespace payment
