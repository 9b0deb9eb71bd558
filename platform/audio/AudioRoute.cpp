/*
 * Judges a route by the port types in its lists and sorts route changes into plugged in, unplugged
 * or neither. The queries come down to one search by type; port names play no part in them. Inputs
 * that the server did not tell count as absent in hasInput, yet isValidForReader lets them pass.
 */
#include "platform/audio/AudioRoute.h"

#include <algorithm>

namespace platform::audio {

namespace {

bool listHas(const std::vector<RoutePort>& ports, PortType type) {
    return std::any_of(ports.begin(), ports.end(),
                       [type](const RoutePort& port) { return port.type == type; });
}

} // namespace

bool AudioRoute::hasOutput(PortType type) const {
    return listHas(outputs, type);
}

bool AudioRoute::hasInput(PortType type) const {
    return inputs && listHas(*inputs, type);
}

bool AudioRoute::isValidForReader() const {
    if (!hasOutput(PortType::Headphones))
        return false;
    // headset() passes here, while headphones() fails because its listed input is the built-in
    // microphone.
    return !inputs || hasInput(PortType::HeadsetMicrophone);
}

std::string AudioRoute::name() const {
    if (!hasOutput(PortType::Headphones))
        return "Speaker";
    return hasInput(PortType::HeadsetMicrophone) ? "HeadsetInOut" : "Headphones";
}

AudioRoute AudioRoute::speaker() {
    return {{{PortType::BuiltInSpeaker, "Speaker"}},
            std::vector<RoutePort>{{PortType::BuiltInMicrophone, "Microphone"}}};
}

AudioRoute AudioRoute::headset() {
    return {{{PortType::Headphones, "Headphones"}},
            std::vector<RoutePort>{{PortType::HeadsetMicrophone, "Headset Microphone"}}};
}

AudioRoute AudioRoute::headphones() {
    return {{{PortType::Headphones, "Headphones"}},
            std::vector<RoutePort>{{PortType::BuiltInMicrophone, "Microphone"}}};
}

// Counts 0 to 2 jack ports on each side and goes by the sign of the difference. From headphones()
// to headset() is 1 to 2, so a device came; equal counts give Unknown.
RouteChangeReason reasonForChange(const AudioRoute& before, const AudioRoute& after) {
    auto jackPorts = [](const AudioRoute& route) {
        return int(route.hasOutput(PortType::Headphones)) +
               int(route.hasInput(PortType::HeadsetMicrophone));
    };
    int gained = jackPorts(after) - jackPorts(before);
    if (gained > 0)
        return RouteChangeReason::NewDeviceAvailable;
    if (gained < 0)
        return RouteChangeReason::OldDeviceUnavailable;
    return RouteChangeReason::Unknown;
}

} // namespace platform::audio
