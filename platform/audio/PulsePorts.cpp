/*
 * Turns the server's description of a port into a route port. The type number decides first, read
 * differently for outputs and inputs; where it is unknown, or a plain microphone, parts of the
 * port name decide. A last step shared by both directions turns unplugged jack ports into Other
 * but keeps their name.
 */
#include "platform/audio/PulsePorts.h"

#include <pulse/def.h>

namespace platform::audio {

namespace {

bool nameHas(const ServerPort& port, const char* part) {
    return port.name.find(part) != std::string::npos;
}

PortType outputType(const ServerPort& port) {
    switch (port.type) {
    case PA_DEVICE_PORT_TYPE_HEADPHONES:
    case PA_DEVICE_PORT_TYPE_HEADSET:
        return PortType::Headphones;
    case PA_DEVICE_PORT_TYPE_SPEAKER:
        return PortType::BuiltInSpeaker;
    case PA_DEVICE_PORT_TYPE_LINE:
        return PortType::LineOut;
    case PA_DEVICE_PORT_TYPE_UNKNOWN:
        break;
    default:
        return PortType::Other;
    }
    if (nameHas(port, "headphone") || nameHas(port, "headset"))
        return PortType::Headphones;
    if (nameHas(port, "speaker"))
        return PortType::BuiltInSpeaker;
    return nameHas(port, "line") ? PortType::LineOut : PortType::Other;
}

PortType inputType(const ServerPort& port) {
    switch (port.type) {
    case PA_DEVICE_PORT_TYPE_HEADSET:
        return PortType::HeadsetMicrophone;
    case PA_DEVICE_PORT_TYPE_LINE:
        return PortType::LineIn;
    case PA_DEVICE_PORT_TYPE_MIC:
    case PA_DEVICE_PORT_TYPE_UNKNOWN:
        break;
    default:
        return PortType::Other;
    }
    // The order matters: "analog-input-headset-mic" also contains "mic", and testing that first
    // would make it the built-in microphone.
    if (nameHas(port, "headset") || nameHas(port, "headphone"))
        return PortType::HeadsetMicrophone;
    if (nameHas(port, "line"))
        return PortType::LineIn;
    return nameHas(port, "mic") || port.type == PA_DEVICE_PORT_TYPE_MIC
               ? PortType::BuiltInMicrophone
               : PortType::Other;
}

RoutePort portFor(const ServerPort& port, PortType type) {
    // Only a definite No demotes the port; a jack that reports Unknown still counts as plugged in.
    bool jack = type == PortType::Headphones || type == PortType::HeadsetMicrophone;
    if (jack && port.availability == ServerPort::Availability::No)
        type = PortType::Other;
    return {type, port.name};
}

} // namespace

RoutePort outputPortFor(const ServerPort& port) {
    return portFor(port, outputType(port));
}

RoutePort inputPortFor(const ServerPort& port) {
    return portFor(port, inputType(port));
}

} // namespace platform::audio
