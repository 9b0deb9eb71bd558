#pragma once

namespace payment {

// The walkthrough screen's state numbers, shared with every walkthrough provider. States 5, 6
// and 7 are the error states.
enum KLVWalkthroughState : unsigned {
    KLVWalkthroughStateInitial = 0,
    KLVWalkthroughStateScanning = 1,
    KLVWalkthroughStateDevicesFound = 2,
    KLVWalkthroughStateConnecting = 3,
    KLVWalkthroughStateConnected = 4,
    KLVWalkthroughStateUnavailable = 5,
    KLVWalkthroughStateNothingFound = 6,
    KLVWalkthroughStateConnectionFailed = 7,
    KLVWalkthroughStateGivenUp = 8,
};

// What an action button of a walkthrough state does; 0 is no action.
enum KLVWalkthroughButtonAction : unsigned {
    KLVWalkthroughButtonActionNone = 0,
    KLVWalkthroughButtonActionConnect = 1,
    KLVWalkthroughButtonActionCallSupport = 2,
    KLVWalkthroughButtonActionRescan = 3,
    KLVWalkthroughButtonActionRetryConnect = 4,
    KLVWalkthroughButtonActionDone = 5,
};

// The kind of a reader found by a walkthrough.
enum KLVWalkthroughDeviceType : unsigned {
    KLVWalkthroughDeviceTypeNone = 0,
    KLVWalkthroughDeviceTypeAir = 1,
    KLVWalkthroughDeviceTypeDuzUdoz = 2,
    KLVWalkthroughDeviceTypePinPlus = 3,
    KLVWalkthroughDeviceTypeAdyen = 4,
};

// Which side of a reader a carousel picture shows.
enum KLVWalkthroughDeviceAppearance : unsigned {
    KLVWalkthroughDeviceAppearanceFront = 1,
    KLVWalkthroughDeviceAppearanceBack = 2,
};

// Whether this machine has the radio a device provider needs.
enum KLVWalkthroughDeviceCompatibility : unsigned {
    KLVWalkthroughDeviceCompatibilityCompatible = 0,
    KLVWalkthroughDeviceCompatibilityNoRadio = 1,
};

} // namespace payment
