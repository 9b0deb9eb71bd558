#pragma once

namespace platform::bluetooth::bluez {

// The bus name and the D-Bus interfaces of BlueZ that the central speaks to.
inline constexpr const char* kBus = "org.bluez";
inline constexpr const char* kAdapter = "org.bluez.Adapter1";
inline constexpr const char* kDevice = "org.bluez.Device1";
inline constexpr const char* kService = "org.bluez.GattService1";
inline constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";
inline constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

} // namespace platform::bluetooth::bluez
