#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceBTLE.h"

#include <glib.h>

namespace payment {

KLVWalkthroughDeviceBTLE::KLVWalkthroughDeviceBTLE(std::shared_ptr<KLVBluetoothReader> reader)
    : reader_(std::move(reader)) {}

unsigned KLVWalkthroughDeviceBTLE::type() const {
    return reader_ ? static_cast<unsigned>(reader_->readerType()) : KLVWalkthroughDeviceTypeNone;
}

std::string KLVWalkthroughDeviceBTLE::deviceName() const {
    const auto name = reader_ ? reader_->peripheralName() : std::nullopt;
    return KLVPlainDeviceName(name.value_or(""), kMaxNameLength);
}

std::string KLVWalkthroughDeviceBTLE::printedDeviceIdentifier() const {
    return "###" + KLVPlainDeviceName(reader_ ? reader_->lastSerialNumberDigits() : "???", 3);
}

std::string KLVPlainDeviceName(const std::string& name, size_t limit) {
    // Returns a new string that must be freed below. Invalid bytes become U+FFFD, which the loop
    // then drops along with control characters.
    gchar* valid = g_utf8_make_valid(name.c_str(), static_cast<gssize>(name.size()));
    std::string plain;
    size_t characters = 0;
    for (const gchar* p = valid; *p != '\0' && characters < limit; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_iscntrl(c) || c == 0xFFFD) {
            continue;
        }
        plain.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
        // Only kept characters count towards the limit, not bytes: with a limit of 2, "a", a tab,
        // "é" and "b" give "aé", which is three bytes.
        ++characters;
    }
    g_free(valid);
    return plain;
}

} // namespace payment
