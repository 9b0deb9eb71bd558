#pragma once

namespace payment {

// The device classes the reader pictures lay out for, from the main screen: a tall phone
// (at least 568 pt high), a shorter phone, or a tablet.
enum class KLVScreenClass { TallPhone, ShortPhone, Pad };

KLVScreenClass currentScreenClass();

// The orientation of the interface, numbered as the card reader screen hands it over.
enum KLVInterfaceOrientation : long {
    KLVInterfaceOrientationUnknown = 0,
    KLVInterfaceOrientationPortrait = 1,
    KLVInterfaceOrientationPortraitUpsideDown = 2,
    KLVInterfaceOrientationLandscapeRight = 3,
    KLVInterfaceOrientationLandscapeLeft = 4,
};

} // namespace payment
