#pragma once

namespace payment {

// The one state the firmware update screen is in; everything it shows follows from it.
enum KLVFirmwareUpdateState : unsigned long {
    KLVFirmwareUpdateStateReady = 0,
    KLVFirmwareUpdateStateUpdating = 1,
    KLVFirmwareUpdateStateCanceling = 2,
    KLVFirmwareUpdateStateCanceled = 3,
    KLVFirmwareUpdateStateFailed = 4,
    KLVFirmwareUpdateStateSuccess = 5,
    KLVFirmwareUpdateStateReaderNotConnected = 6,
    KLVFirmwareUpdateStateWaitingForReboot = 7,
    KLVFirmwareUpdateStateDownloadingFirmware = 8,
    KLVFirmwareUpdateStateReconnecting = 9,
    KLVFirmwareUpdateStateCheckingForUpdate = 10,
};

} // namespace payment
