#pragma once

#include <cstdint>
#include <optional>

namespace payment {

// The screens of the audio cable walkthrough, one carousel page each.
enum KLVAudioWalkthroughScreenType : long {
    KLVAudioWalkthroughScreenNone = 0,
    KLVAudioWalkthroughScreenMicrophoneAccess = 1,
    KLVAudioWalkthroughScreenCheckPowerAndConnection = 2,
    KLVAudioWalkthroughScreenCheckPowerOnReader = 3,
    KLVAudioWalkthroughScreenCheckVolume = 4,
    KLVAudioWalkthroughScreenCheckMode = 5,
    KLVAudioWalkthroughScreenSpeedNegotiation = 6,
    KLVAudioWalkthroughScreenEndFailed = 7,
    KLVAudioWalkthroughScreenEndSuccess = 8,
};

// What a screen shows: texts are keys of the package strings table, the image a name of the
// package bundle; the buttons in the order they stand.
struct KLVAudioWalkthroughScreen {
    const char* titleKey;
    const char* textKey;
    const char* imageName;
    bool retryButton;
    bool callSupportButton;
    bool doneButton;
    // The bar item that switches to the Bluetooth walkthrough, where the phone has Bluetooth LE.
    bool bluetoothItem;
    bool cancelItem;
};

// None for 0 and for values outside the table.
std::optional<KLVAudioWalkthroughScreen> audioWalkthroughScreen(long type);

// What the choice of the next screen depends on besides the completed screen and the outcome.
struct KLVAudioWalkthroughFacts {
    bool microphoneAllowed = false;
    bool readerUnplugged = false;
    bool enforceCheckModeStep = false;
    int64_t transportType = 0;
    bool negotiated = false;
};

struct KLVAudioWalkthroughNextScreen {
    long screen;
    // The mode check was shown first and is now out of the way.
    bool clearsEnforceCheckModeStep = false;
};

KLVAudioWalkthroughNextScreen upcomingAudioWalkthroughScreen(long completed, bool success,
                                                             const KLVAudioWalkthroughFacts& facts);

} // namespace payment
