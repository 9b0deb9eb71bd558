/*
 * Tells whether the stored identification is enough to use the service, and opens the registration
 * form for a caller who wants that answer once the form has closed.
 */
#include "printer-extension/cloud/SMCloudServices.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "printer-extension/cloud/Identification.h"
#include "printer-extension/cloud/SMCloudServicesRegistrationView.h"

std::string SMCloudServices::description() {
    return "SMCloudServices version " + SMCloudServicesRegistrationView::bundleVersion();
}

void SMCloudServices::showRegistrationView(std::function<void(bool)> completion) {
    SMCloudServicesRegistrationView::show([completion = std::move(completion)] {
        if (completion) {
            // The registration is looked up inside the queued task, so the caller learns what is
            // stored by then.
            platform::mainQueue().async([completion] { completion(isRegistered()); });
        }
    });
}

bool SMCloudServices::isRegistered() {
    // The two names are not needed here, although RegistrationValues::complete() asks for them
    // too.
    return !Identification::getRetailerKey().empty() && !Identification::getRetailerId().empty() &&
           !Identification::getDeviceId().empty() &&
           !Identification::getRetailerSession().empty() &&
           !Identification::getDeviceSession().empty();
}
