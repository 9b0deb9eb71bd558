#pragma once

#include "payment/model/ZUDReaderMask.h"

#include <cstdint>
#include <string>

namespace payment {

// Which card reader is attached. Only the reader manager changes it.
enum ZUDReaderManagerReaderType : unsigned long {
    ZUDReaderManagerReaderTypeUnknown = 0,
    ZUDReaderManagerReaderTypeDeviceUnplugged = 1,
    ZUDReaderManagerReaderTypeAudioSCR_A = 2,
    ZUDReaderManagerReaderTypeAudioSCR_B = 3,
    ZUDReaderManagerReaderTypePinPlus = 4,
    ZUDReaderManagerReaderTypeDeterminingReader = 5,
};

// What the attached reader is doing. Only the reader manager changes it.
enum ZUDReaderManagerReaderState : unsigned long {
    ZUDReaderManagerReaderStateUnknown = 0,
    ZUDReaderManagerReaderStateDeterminingReader = 1,
    ZUDReaderManagerReaderStateReading = 2,
    ZUDReaderManagerReaderStateGotCard = 3,
    ZUDReaderManagerReaderStateReadFailed = 4,
    ZUDReaderManagerReaderStateUnplugged = 5,
    ZUDReaderManagerReaderStatePluggedIn = 6,
};

// How the DEZ+ family is reached.
enum ZUDConnectionType : long {
    ZUDConnectionTypeAudio = 0,
    ZUDConnectionTypeBluetooth = 1,
};

// Names of the types and states; other values give the names' fallbacks.
std::string NSStringFromZUDReaderManagerReaderType(unsigned long type);
std::string NSStringFromZUDReaderManagerReaderState(unsigned long state);

// The state names, for comparing the notification's texts.
inline constexpr const char* kZUDReaderManagerReaderStateUnknown =
    "ZUDReaderManagerReaderStateUnknown";
inline constexpr const char* kZUDReaderManagerReaderStateDeterminingReader =
    "ZUDReaderManagerReaderStateDeterminingReader";
inline constexpr const char* kZUDReaderManagerReaderStateReading =
    "ZUDReaderManagerReaderStateReading";
inline constexpr const char* kZUDReaderManagerReaderStateGotCard =
    "ZUDReaderManagerReaderStateGotCard";
inline constexpr const char* kZUDReaderManagerReaderStateReadFailed =
    "ZUDReaderManagerReaderStateReadFailed";
inline constexpr const char* kZUDReaderManagerReaderStateUnplugged =
    "ZUDReaderManagerReaderStateUnplugged";
inline constexpr const char* kZUDReaderManagerReaderStatePluggedIn =
    "ZUDReaderManagerReaderStatePluggedIn";

// Notifications, posted on the main queue with no sender.
inline constexpr const char* kZUDReaderManagerNotificationNameReaderChange =
    "ZUDReaderManagerReaderChanged";
inline constexpr const char* kZUDReaderManagerNotificationNamePinDeviceDetected =
    "ZUDReaderManagerPinDeviceDetected";
// Entries of the reader-changed notification: std::string names of types and states.
inline constexpr const char* kZUDReaderManagerNotificationKeyReaderTypeTo =
    "ZUDReaderManagerReaderTypeTo";
inline constexpr const char* kZUDReaderManagerNotificationKeyReaderTypeFrom =
    "ZUDReaderManagerReaderTypeFrom";
inline constexpr const char* kZUDReaderManagerNotificationKeyReaderStateTo =
    "ZUDReaderManagerReaderStateTo";
inline constexpr const char* kZUDReaderManagerNotificationKeyReaderStateFrom =
    "ZUDReaderManagerReaderStateFrom";
// Only the delegate's copy carries the card.
inline constexpr const char* kZUDReaderManagerStateDictKeyCardDict =
    "ZUDReaderManagerReaderKeyCardDict";

// Keys of the card dictionaries.
inline constexpr const char* kZUDReaderManagerDictKeyData = "kZUDReaderManagerDictKeyData";
inline constexpr const char* kZUDReaderManagerDictKeyInfoDict = "kZUDReaderManagerDictKeyInfoDict";
inline constexpr const char* kZUDReaderManagerDictInfoDictKeyAccountNumber =
    "kZUDReaderManagerDictInfoDictKeyAccountNumber";
inline constexpr const char* kZUDReaderManagerDictInfoDictKeyAccountHolder =
    "kZUDReaderManagerDictInfoDictKeyAccountHolder";
inline constexpr const char* kZUDReaderManagerDictInfoDictKeyExpYear =
    "kZUDReaderManagerDictInfoDictKeyExpYear";
inline constexpr const char* kZUDReaderManagerDictInfoDictKeyExpMonth =
    "kZUDReaderManagerDictInfoDictKeyExpMonth";

// Settings the manager keeps.
inline constexpr const char* kZUDReaderManagerDefaultsDictLeaveProtectedMode =
    "kZUDReaderManagerDefaultsDictLeaveProtectedMode";
inline constexpr const char* kZUDReaderManagerDidAskForMicrophoneUsage =
    "kZUDReaderManagerDidAskForMicrophoneUsage";
inline constexpr const char* kZUDReaderManagerDidAllowMicrophoneUsage =
    "kZUDReaderManagerDidAllowMicrophoneUsage";

} // namespace payment
