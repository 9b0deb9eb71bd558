/*
 * Feeds fixed texts to the two static checks of ZUDInputStringValidator, one for email addresses
 * and one for horizontal spaces. Both tests loop over a local table of text and expected answer,
 * and in both a missing text gets the same answer as an empty one, false.
 */
#include "payment/NRVUIElements/ZUDInputStringValidator.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(ZUDInputStringValidatorTest, EmailAddressMustBeTheWholeText) {
    struct Case {
        std::optional<std::string_view> text;
        bool valid;
    };
    // Two runs of 4000 letters joined by a hyphen, closed below by a character that cannot match.
    // The check must answer false after the long label instead of giving up on the way.
    const std::string longLabel = "a@" + std::string(4000, 'a') + "-" + std::string(4000, 'a');
    // The line break cases hold a valid address on one line, so they fail if the pattern is
    // matched per line or tolerates a trailing newline. The last part of the domain needs two
    // letters: "co" passes, "c" does not.
    for (const Case& c : {
             Case{"user@example.com", true},
             Case{"first.last+tag@mail.example.co", true},
             Case{"o'neil`s{x}~|@example.org", true},
             Case{"\xC3\xBC"
                  "ber@b\xC3\xBC"
                  "ro.de",
                  true},
             Case{"a-b@x-y.de", true},
             Case{std::nullopt, false},
             Case{"", false},
             Case{"user@example.c", false},
             Case{"junk\nuser@example.com", false},
             Case{"user@example.com\njunk", false},
             Case{"user@example.com\n", false},
             Case{"a@example.com\nb@example.com", false},
             Case{"user@-example.com", false},
             Case{"user@example-.com", false},
             Case{"us er@example.com", false},
             Case{"user@@example.com", false},
             Case{".user@example.com", false},
             Case{"user@example", false},
             Case{longLabel + "!", false},
         }) {
        // Cut to 40 characters so that the long label does not flood a failure message.
        EXPECT_EQ(ZUDInputStringValidator::emailAddressIsValid(c.text), c.valid)
            << c.text.value_or("(none)").substr(0, 40);
    }
}

TEST(ZUDInputStringValidatorTest, HorizontalSpacesAnywhereCount) {
    struct Case {
        std::optional<std::string_view> text;
        bool spaces;
    };
    // The no-break space U+00A0 and the narrow no-break space U+202F count like a blank or a tab,
    // while line feeds and carriage returns do not.
    for (const Case& c : {Case{"abc ", true}, Case{" abc", true}, Case{"a\tb", true},
                          Case{"a\xC2\xA0"
                               "b",
                               true},
                          Case{"a\xE2\x80\xAF"
                               "b",
                               true},
                          Case{"a\nb", false}, Case{"a\r\nb", false}, Case{"abc", false},
                          Case{"", false}, Case{std::nullopt, false}}) {
        EXPECT_EQ(ZUDInputStringValidator::containsSpacesInsideString(c.text), c.spaces)
            << c.text.value_or("(none)");
    }
}

} // namespace
} // namespace payment
