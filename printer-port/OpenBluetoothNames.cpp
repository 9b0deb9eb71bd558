/*
 * Keeps the open names in one set shared by the whole process and takes no lock itself. A null set
 * and an absent name mean the same to remove and contains.
 */
#include "printer-port/OpenBluetoothNames.h"

#include <memory>
#include <set>

namespace printerport {

namespace {

// Created on first use and discarded again when it becomes empty.
std::unique_ptr<std::set<std::string>>& names() {
    static std::unique_ptr<std::set<std::string>> set;
    return set;
}

} // namespace

bool OpenBluetoothNames::add(const std::string& name) {
    if (!names()) {
        names() = std::make_unique<std::set<std::string>>();
    }
    // A name already in the set makes insert's second member false and leaves the set unchanged.
    return names()->insert(name).second;
}

void OpenBluetoothNames::remove(const std::string& name) {
    if (!names()) {
        return;
    }
    names()->erase(name);
    if (names()->empty()) {
        names().reset();
    }
}

bool OpenBluetoothNames::contains(const std::string& name) {
    return names() && names()->count(name) != 0;
}

} // namespace printerport
