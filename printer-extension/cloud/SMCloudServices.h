#pragma once

#include <functional>
#include <string>

// The cloud receipt service's facade: whether this device is registered, and the form that
// registers it.
class SMCloudServices {
public:
    static std::string description();
    // Shows the registration form; when it closes the completion gets isRegistered() then.
    static void showRegistrationView(std::function<void(bool)> completion);
    // True when the retailer key, retailer id, device id and both sessions are stored.
    static bool isRegistered();
};
