/*
 * Picks a playback level from the machine's model identifier, taken from a setting or the
 * firmware's product name.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexDeviceVolume.h"

#include "platform/foundation/UserDefaults.h"

#include <fstream>

namespace payment {

namespace {

std::string readModelIdentifier() {
    if (auto setting = platform::UserDefaults::standardUserDefaults().stringForKey(
            SonavexDeviceVolume::kModelIdentifierKey)) {
        return *setting;
    }
    std::ifstream file(SonavexDeviceVolume::kProductNameFile);
    std::string name;
    // If the file cannot be opened the name stays empty, which volumeForModel answers with its
    // default of 0.875.
    std::getline(file, name);
    return name;
}

} // namespace

const std::string& SonavexDeviceVolume::modelIdentifier() {
    // A changed setting takes effect only in a new process.
    static const std::string identifier = readModelIdentifier();
    return identifier;
}

float SonavexDeviceVolume::volumeForModel(const std::string& model) {
    if (model == "iPad2,1") {
        return 0.6875f;
    }
    if (model == "iPad2,2" || model == "iPad2,4" || model == "iPhone4,1") {
        return 0.8125f;
    }
    return 0.875f;
}

} // namespace payment
