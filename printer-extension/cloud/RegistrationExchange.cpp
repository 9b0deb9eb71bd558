// The registration form's exchanges with the service: the dashboard login, and the creation or
// connection of this device.
#include "printer-extension/cloud/SMCloudServicesRegistrationView.h"

#include "printer-extension/cloud/CloudServicesSettings.h"
#include "printer-extension/cloud/Identification.h"

// Runs the form's exchanges from request to stored result. A blind covers the form while a request
// runs; the reply is read into a copy of the form's values, and only a full success replaces,
// shows and stores them. A login on opening goes straight on to connecting the device, whereas a
// login from the button asks first. Both follow-ups send the retailer key and session which the
// login left in values_, so they must come after it.
platform::HttpRequest SMCloudServicesRegistrationView::requestFor(int64_t type) const {
    auto settings = CloudServicesSettings::current();
    platform::HttpRequest request;
    request.timeout = platform::seconds(10);
    if (type == login || type == loginOnOpen) {
        request.url = appendParamDictionary(settings.dashboardHost + "/api/login",
                                            {{"user_name", usernameTextField()->text()},
                                             {"password", passwordTextField()->text()}});
        request.headers = {{"User-Agent", "OnyxCloud"}};
        return request;
    }
    request.method = "POST";
    Params params{{"key", values_.retailerKey}, {"session", values_.retailerSession}};
    std::string path = "/devices";
    if (type == connectDevice) {
        params.emplace_back("device_id", values_.deviceId);
        path = "/devices/connect";
    }
    request.url = appendParamDictionary(settings.apiHost + path, params);
    return request;
}

void SMCloudServicesRegistrationView::communicationWithType(int64_t type) {
    setBlind(true);
    // The callback holds a strong reference, so the form stays alive until the reply has been
    // handled, even if it is closed meanwhile.
    auto self = std::static_pointer_cast<SMCloudServicesRegistrationView>(shared_from_this());
    platform::HttpsClient(CloudServicesSettings::current().trust)
        .send(requestFor(type), [self, type](const platform::Result<platform::HttpResponse>& r) {
            self->finishExchange(type, r);
        });
}

void SMCloudServicesRegistrationView::finishExchange(
    int64_t type, const platform::Result<platform::HttpResponse>& reply) {
    if (!superview()) {
        // The form was closed while the request ran: its answer has no one to tell.
        return;
    }
    setBlind(false);
    if (!reply) {
        alert(reply.error().description,
              reply.error().domain + " : " + std::to_string(reply.error().code));
        return;
    }
    // The reader empties each value whose member is missing, so it works on a copy: a login reply
    // without "name" fails and leaves values_ as it was.
    Values received = values_;
    if (!readRegistrationReply(type, *reply, received)) {
        if (type == login) {
            alert("Failed to the device registration.",
                  text("Failed Device Registration 1stMessage"));
        } else if (type == loginOnOpen) {
            alert("Failed to the login.", "Please try again later.");
        } else {
            alert("Failed to the device creation and connection.", "Please try again later.");
        }
        return;
    }
    values_ = received;
    showValues();
    storeValues();
    if (type == login) {
        // Tag 0 makes the form the alert's delegate, and any button but Cancel then starts
        // createDevice.
        alert("Succeeded the login.", "Do you want to the device registration?", 0, "Cancel");
    } else if (type == loginOnOpen) {
        // This request needs the session just received, and it puts the blind back up that was
        // lifted above.
        communicationWithType(connectDevice);
    } else if (type == createDevice) {
        alert("Completed the device registration.", "");
        disableRegistrationInterface();
    }
}

void SMCloudServicesRegistrationView::storeValues() {
    Identification::setRetailerKey(values_.retailerKey);
    Identification::setRetailerId(values_.retailerId);
    Identification::setDeviceId(values_.deviceId);
    Identification::setRetailerSession(values_.retailerSession);
    Identification::setDeviceSession(values_.deviceSession);
    Identification::setRetailerName(values_.retailerName);
    Identification::setDeviceName(values_.deviceName);
}
