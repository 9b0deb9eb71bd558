#pragma once

namespace payment {

class KLVPinPlusFirmwareUpdateVC;

// Told when the firmware update screen ends: with or without success, or asking for the
// reader set-up instead.
class KLVPinPlusFirmwareUpdateVCDelegate {
public:
    virtual ~KLVPinPlusFirmwareUpdateVCDelegate() = default;
    virtual void firmwareUpdateVCDidFinishWithSucces(KLVPinPlusFirmwareUpdateVC& screen,
                                                     bool success, bool presentSetup) = 0;
};

} // namespace payment
