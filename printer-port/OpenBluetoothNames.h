#pragma once

#include <string>

namespace printerport {

// The names of the open Bluetooth ports: one name is open at most once. Used only under the
// port Lock's monitor.
class OpenBluetoothNames {
public:
    // False when the name is already open.
    static bool add(const std::string& name);
    static void remove(const std::string& name);
    static bool contains(const std::string& name);
};

} // namespace printerport
