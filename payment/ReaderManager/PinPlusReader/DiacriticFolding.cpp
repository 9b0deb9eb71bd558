/*
 * Splits text into base letters and combining marks, drops the marks and recomposes the rest.
 */
#include "payment/ReaderManager/PinPlusReader/DiacriticFolding.h"

#include <glib.h>

#include <memory>

namespace payment {

namespace {

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

} // namespace

std::string foldingDiacritics(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The view need not end in a null byte, so its length is passed along.
    GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    GText decomposed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFD));
    if (!decomposed) {
        return {};
    }
    std::string plain;
    for (const gchar* at = decomposed.get(); *at; at = g_utf8_next_char(at)) {
        gunichar c = g_utf8_get_char(at);
        // A letter such as "ø" has no decomposition and therefore stays as it is.
        if (g_unichar_type(c) == G_UNICODE_NON_SPACING_MARK) {
            continue;
        }
        char encoded[6];
        plain.append(encoded, static_cast<size_t>(g_unichar_to_utf8(c, encoded)));
    }
    // Rejoins what was split without a mark, such as Hangul syllables.
    GText composed(g_utf8_normalize(plain.c_str(), -1, G_NORMALIZE_NFC));
    return composed ? std::string(composed.get()) : plain;
}

} // namespace payment
