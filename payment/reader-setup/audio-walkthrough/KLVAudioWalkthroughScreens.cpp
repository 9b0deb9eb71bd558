/*
 * Decides what the cable walkthrough shows and where it goes next, without keeping any state of
 * its own. One constant table holds the content of the screens and is read by screen number; a
 * separate choice takes the completed screen, the outcome and the facts gathered by the caller.
 * That choice leaves the facts unchanged: when the mode-first order is used up it says so in its
 * result, and the caller has to clear its own flag.
 */
#include "payment/reader-setup/audio-walkthrough/KLVAudioWalkthroughScreens.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"

#include <array>

namespace payment {

namespace {

// clang-format off
constexpr std::array<KLVAudioWalkthroughScreen, 8> kScreens{{
    // title, text, image, retry, call support, done, Bluetooth item, cancel item
    {"PinPlusSetupTitleCableCheckMicrophoneAccess", "PinPlusSetupTextCableCheckMicrophoneAccess",
     "walkthrough_micro_off", false, false, false, true, true},
    {"PinPlusSetupTitleCableCheckPowerAndConnection", "PinPlusSetupTextCheckPowerAndConnectionPage1",
     "walkthrough_connect_cable", false, false, false, true, true},
    {"PinPlusSetupTitleCableCheckPowerOnReader", "PinPlusSetupTextCheckPowerOnReaderPage1",
     "walkthrough_poweron", true, false, false, false, true},
    {"PinPlusSetupTitleCableCheckVolume", "PinPlusSetupTextCableCheckVolume",
     "walkthrough_volume", true, false, false, false, true},
    {"PinPlusSetupTitleCableCheckMode", "PinPlusSetupTextCableCheckModePage1",
     "walkthrough_mode_cable", true, false, false, false, true},
    {"PinPlusSetupTitleCableHappySpeedNegotiation", "PinPlusSetupTextCableSpeedNegotiation",
     "walkthrough_pleasewait", false, false, false, false, false},
    {"PinPlusSetupTitleCableEndFailed", "PinPlusSetupTextCableEndFailedFormat",
     "walkthrough_support", true, true, false, true, true},
    {"PinPlusSetupTitleCableEndSuccess", "PinPlusSetupTextEndSucces",
     "walkthrough_connected", false, false, true, false, true},
}};
// clang-format on

long afterFailedCheck(long completed, const KLVAudioWalkthroughFacts& facts, bool& clearsEnforce) {
    // With enforceCheckModeStep set and the reader plugged in, repeated failures run from None
    // through CheckMode and CheckVolume to EndFailed, that is 0, 5, 4, 7.
    switch (completed) {
    case KLVAudioWalkthroughScreenNone:
    case KLVAudioWalkthroughScreenCheckPowerAndConnection:
        if (facts.readerUnplugged) {
            return KLVAudioWalkthroughScreenCheckPowerAndConnection;
        }
        return facts.enforceCheckModeStep ? KLVAudioWalkthroughScreenCheckMode
                                          : KLVAudioWalkthroughScreenCheckPowerOnReader;
    case KLVAudioWalkthroughScreenMicrophoneAccess:
        // Reached only once the microphone is allowed, since a refusal is answered before the
        // completed screen is looked at.
        return KLVAudioWalkthroughScreenCheckPowerAndConnection;
    case KLVAudioWalkthroughScreenCheckPowerOnReader:
    case KLVAudioWalkthroughScreenCheckMode:
        return KLVAudioWalkthroughScreenCheckVolume;
    case KLVAudioWalkthroughScreenCheckVolume:
        if (!facts.enforceCheckModeStep) {
            return KLVAudioWalkthroughScreenCheckMode;
        }
        // The mode check came before the volume check in this order, so the failed end follows and
        // the flag is given up.
        clearsEnforce = true;
        return KLVAudioWalkthroughScreenEndFailed;
    case KLVAudioWalkthroughScreenSpeedNegotiation:
    case KLVAudioWalkthroughScreenEndFailed:
    case KLVAudioWalkthroughScreenEndSuccess:
        return KLVAudioWalkthroughScreenEndFailed;
    default:
        return KLVAudioWalkthroughScreenCheckPowerAndConnection;
    }
}

} // namespace

std::optional<KLVAudioWalkthroughScreen> audioWalkthroughScreen(long type) {
    if (type < KLVAudioWalkthroughScreenMicrophoneAccess ||
        type > KLVAudioWalkthroughScreenEndSuccess) {
        return std::nullopt;
    }
    // The table has no entry for None, so type 1 reads index 0 and type 8 reads index 7; the range
    // check above keeps the index inside.
    return kScreens[static_cast<size_t>(type - 1)];
}

KLVAudioWalkthroughNextScreen
upcomingAudioWalkthroughScreen(long completed, bool success,
                               const KLVAudioWalkthroughFacts& facts) {
    // Success ignores the completed screen and the microphone and plug facts, so a caller may
    // leave those at their defaults.
    if (success) {
        bool negotiate = facts.transportType == KLVTransportTypeAudioPPCom && !facts.negotiated;
        return {negotiate ? KLVAudioWalkthroughScreenSpeedNegotiation
                          : KLVAudioWalkthroughScreenEndSuccess};
    }
    if (!facts.microphoneAllowed) {
        return {KLVAudioWalkthroughScreenMicrophoneAccess};
    }
    KLVAudioWalkthroughNextScreen next{KLVAudioWalkthroughScreenNone};
    next.screen = afterFailedCheck(completed, facts, next.clearsEnforceCheckModeStep);
    return next;
}

} // namespace payment
