#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::audio {

enum class PortType {
    BuiltInSpeaker,
    BuiltInMicrophone,
    Headphones,        // an output on the headset jack
    HeadsetMicrophone, // the microphone contact of the headset jack
    LineOut,
    LineIn,
    Other,
};

struct RoutePort {
    PortType type = PortType::Other;
    std::string name;
    bool operator==(const RoutePort&) const = default;
};

// Where sound goes out and comes in now.
struct AudioRoute {
    std::vector<RoutePort> outputs;
    // None when the sound server does not tell the inputs (distinct from an empty list).
    std::optional<std::vector<RoutePort>> inputs;

    bool hasOutput(PortType type) const;
    bool hasInput(PortType type) const;
    // A headphones output and a headset microphone, or a headphones output on a server that does
    // not list inputs: what a reader on the jack needs.
    bool isValidForReader() const;
    // "HeadsetInOut" with headphones and a headset microphone, "Headphones" with headphones only,
    // "Speaker" otherwise.
    std::string name() const;

    bool operator==(const AudioRoute&) const = default;

    // The routes a test or a setting switches between.
    static AudioRoute speaker();
    static AudioRoute headset();    // headphones out, headset microphone in
    static AudioRoute headphones(); // headphones out, built-in microphone in
};

enum class RouteChangeReason {
    NewDeviceAvailable,   // something was plugged in
    OldDeviceUnavailable, // something was unplugged
    Unknown,
};

struct RouteChange {
    AudioRoute previousRoute;
    AudioRoute currentRoute;
    RouteChangeReason reason = RouteChangeReason::Unknown;
};

// Where the route comes from: the sound server, a setting, or a test.
class RouteSource {
public:
    using ChangeHandler = std::function<void(const RouteChange&)>;

    virtual ~RouteSource() = default;
    virtual AudioRoute currentRoute() = 0;
    // The handler is called on the source's own thread for every change of the route; one
    // handler at a time, an empty one stops the calls. Once this returns, the previous handler is
    // no longer called.
    virtual void setChangeHandler(ChangeHandler handler) = 0;
};

// The reason a route change has, from what was there before and after.
RouteChangeReason reasonForChange(const AudioRoute& before, const AudioRoute& after);

} // namespace platform::audio
