#pragma once

#include "platform/net/HttpsClient.h"

#include <cstdint>
#include <string>

// The registration form's exchanges with the cloud receipt service, by their numbers.
enum RegistrationExchange : int64_t {
    RegistrationLogin = 0,
    RegistrationLoginOnOpen = 1,
    RegistrationCreateDevice = 2,
    RegistrationConnectDevice = 3
};

// The seven values the form keeps and stores once an exchange has succeeded.
struct RegistrationValues {
    std::string retailerKey, retailerId, deviceId, retailerSession, deviceSession, retailerName,
        deviceName;
    bool complete() const;
};

// Fills the members the exchange reads from the object "result" of the service's reply into
// `values`, an empty text for each one missing; true only for status 200 with every one of them
// present. A reply nested more than 64 deep holds none. A login reads the retailer's key, id,
// session and name, the device creation the device's id, session and name, the connection the
// device's session and name.
bool readRegistrationReply(int64_t type, const platform::HttpResponse& response,
                           RegistrationValues& values);
