#pragma once

#include <mutex>
#include <string>

namespace platform {

enum class UserInterfaceIdiom { phone, pad };

// What the app asks about the machine it runs on.
class Device {
public:
    static Device& current();

    // The operating system's version: VERSION_ID of /etc/os-release ("0" when unknown).
    std::string systemVersion() const;
    void setSystemVersion(std::string version);

    // Phone while the window is narrower than 768 points, pad from there on (the UI layer's
    // window profile uses the same rule).
    UserInterfaceIdiom userInterfaceIdiom() const;
    void setScreenSize(double width, double height);
    // The main screen's size in points, as last set.
    double screenWidth() const;
    double screenHeight() const;

private:
    Device();

    mutable std::mutex mutex_;
    std::string systemVersion_;
    double width_ = 1024;
    double height_ = 768;
};

} // namespace platform
