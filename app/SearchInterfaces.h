#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One interface the printer set-up screen can search: its button title, the port layer's search
// target ("" searches every interface at once) and whether this build can search it.
struct SearchInterface {
    std::string_view title;
    std::string_view target;
    bool built;

    std::optional<std::string> searchTarget() const {
        return target.empty() ? std::nullopt : std::optional<std::string>(target);
    }
    // Whether the search goes over the local network, and so needs a network interface.
    bool searchesNetwork() const { return target.empty() || target == "TCP:"; }
};

// Every interface in the order of the set-up screen's buttons. An interface that is not built
// yet is kept out of the choice rather than offered and silently finding nothing; building one
// means setting its flag here.
inline constexpr std::array kSearchInterfaces{
    SearchInterface{"LAN", "TCP:", true},
    SearchInterface{"Bluetooth", "BT:", true},
    SearchInterface{"Bluetooth Low Energy", "BLE:", true},
    SearchInterface{"USB", "USB:", true},
    SearchInterface{"All", "", true},
};

// The interfaces offered, in button order.
inline std::vector<SearchInterface> offeredSearchInterfaces() {
    std::vector<SearchInterface> offered;
    for (const SearchInterface& interface : kSearchInterfaces) {
        if (interface.built) {
            offered.push_back(interface);
        }
    }
    return offered;
}
