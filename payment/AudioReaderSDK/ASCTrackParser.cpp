/*
 * Turns the clear text of tracks 1 and 2 into one map of named card fields. The start characters
 * of both tracks are checked first, then track 1 is read and track 2 after it into the same map,
 * so later assignments win. Both share the reading of expiry, service code and discretionary data.
 * A failure in either track wipes and discards what was gathered so far.
 */
#include "payment/AudioReaderSDK/ASCTrackParser.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>
#include <cctype>

namespace payment {

namespace {

using Text = std::string;

// A read past the end of a track fails the whole parse.
std::optional<Text> slice(const Text& track, size_t from, size_t to) {
    // The order check keeps to - from, which is unsigned, from wrapping: the one-character track
    // "^" asks for 2 to 0.
    if (from > to || to > track.size()) {
        return std::nullopt;
    }
    return track.substr(from, to - from);
}

Text withoutBlanks(Text text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

Text trimmed(const Text& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == Text::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first letter of each word upper-case, its other letters lower-case.
Text capitalised(Text text) {
    bool wordStart = true;
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte)) {
            wordStart = true;
            continue;
        }
        // Bytes from 0x80 up stay as they are, so multi-byte characters are not damaged, but they
        // still count as the start of a word.
        if (byte < 0x80) {
            c = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
        }
        wordStart = false;
    }
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int digitValue(char c) {
    return c - '0';
}

// Expiry as YYMM at `p`, or one separator standing for an absent expiry; false past the end.
bool readExpiry(const Text& track, size_t& p, ASCCardFields& fields) {
    if (p >= track.size()) {
        return false;
    }
    if (!isDigit(track[p])) {
        ++p;
        return true;
    }
    if (p + 4 > track.size()) {
        return false;
    }
    const int yy = digitValue(track[p]) * 10 + digitValue(track[p + 1]);
    const int mm = digitValue(track[p + 2]) * 10 + digitValue(track[p + 3]);
    // Two-digit years pivot at 80: "7912" gives 2079 and "8001" gives 1980. The month loses its
    // leading zero, so "2503" is stored as "2025" and "3".
    fields["expirationYear"] = std::to_string(yy < 80 ? 2000 + yy : 1900 + yy);
    fields["expirationMonth"] = std::to_string(mm);
    p += 4;
    return true;
}

// Expiry, service code and discretionary data from `p` up to the end sentinel.
bool readTail(const Text& track, size_t p, ASCCardFields& fields) {
    if (!readExpiry(track, p, fields)) {
        return false;
    }
    const auto end = track.find('?', p);
    if (end == Text::npos) {
        return false;
    }
    if (p < end) {
        auto serviceCode = slice(track, p, p + 3);
        if (!serviceCode) {
            return false;
        }
        fields["serviceCode"] = *serviceCode;
        p += 3;
    }
    // With exactly three characters before the sentinel, p now equals end and the discretionary
    // data stays absent. The test also keeps end - p from wrapping.
    if (p < end) {
        fields["discretionaryData"] = track.substr(p, end - p);
    }
    return true;
}

void readName(Text name, ASCCardFields& fields) {
    Text holder = trimmed(name);
    const auto slash = holder.find('/');
    // "DOE/JOHN A" gives last name "Doe" and first name "John A", while cardholderName keeps the
    // trimmed original. A text of one or two characters, such as a lone "/", is not split.
    if (holder.size() > 2 && slash != Text::npos) {
        fields["lastName"] = capitalised(holder.substr(0, slash));
        fields["firstName"] = capitalised(holder.substr(slash + 1));
    }
    fields["cardholderName"] = std::move(holder);
    platform::secureZero(name);
}

bool readTrack1(const Text& track, ASCCardFields& fields) {
    const auto first = track.find('^');
    if (first == Text::npos) {
        return false;
    }
    // Index 2 skips the "%" and the format character, so the account number runs up to the first
    // "^".
    auto account = slice(track, 2, first);
    const auto second = track.find('^', first + 1);
    if (!account || second == Text::npos) {
        return false;
    }
    fields["accountNumber"] = withoutBlanks(*account);
    // withoutBlanks worked on its own copy, so the digits left in this one need their own wipe.
    platform::secureZero(*account);
    readName(track.substr(first + 1, second - first - 1), fields);
    return readTail(track, second + 1, fields);
}

bool readTrack2(const Text& track, ASCCardFields& fields) {
    const auto separator = track.find('=');
    if (separator == Text::npos) {
        return false;
    }
    auto account = slice(track, 1, separator);
    if (!account) {
        return false;
    }
    fields["accountNumber"] = withoutBlanks(*account);
    platform::secureZero(*account);
    return readTail(track, separator + 1, fields);
}

bool startsWell(const Text& track1, const Text& track2) {
    // A one-character track passes here but still fails in its reader, which finds either no
    // separator or no valid account range.
    const bool track1Good =
        track1.size() < 2 || (track1[0] == '%' && (track1[1] == 'B' || track1[1] == '*'));
    const bool track2Good = track2.size() < 2 || track2[0] == ';';
    return track1Good && track2Good;
}

} // namespace

void wipeCardFields(ASCCardFields& fields) {
    for (auto& [key, value] : fields) {
        // Zeroing has to precede clear(), after which the strings are freed and can no longer be
        // reached.
        platform::secureZero(value);
    }
    fields.clear();
}

std::optional<ASCCardFields>
PREFIX_msProcessFinancialCard(const std::optional<std::string>& track1,
                              const std::optional<std::string>& track2) {
    static const Text absent;
    // References avoid another copy of the card data; the static empty text outlives them.
    const Text& one = track1 ? *track1 : absent;
    const Text& two = track2 ? *track2 : absent;
    if (!startsWell(one, two) || (one.empty() && two.empty())) {
        return std::nullopt;
    }
    ASCCardFields fields;
    // Track 1 must go first so that track 2's values replace its own. A failure can leave fields
    // already filled, hence the wipe below.
    const bool good =
        (one.empty() || readTrack1(one, fields)) && (two.empty() || readTrack2(two, fields));
    if (!good) {
        wipeCardFields(fields);
        return std::nullopt;
    }
    return fields;
}

} // namespace payment
