/*
 * Checks how a masked card dictionary with loosely typed values becomes a record of four texts.
 * The account number and the raw data are required, and without either there is no result; the
 * holder and the expiry fall back to defaults.
 */
#include "payment/checkout/ZUDSanitizedCardDict.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(SanitizedCardDict, FillsTheFourEntriesWithDefaults) {
    const platform::Bytes data{0x01, 0x02, 0x03};
    // A missing value and one of the wrong kind fall back alike: the holder to an empty text, year
    // and month to "00". Numbers are padded to two digits but not shortened, so month 3 becomes
    // "03" while year 2031 stays "2031".
    const struct {
        const char* name;
        ASCMaskedCardDictionary info;
        const char* holder;
        const char* year;
        const char* month;
    } cases[] = {
        {"whole card",
         {{"accountNumber", std::string("476173******0119")},
          {"cardHolder", std::string("DOE/JANE")},
          {"expirationYear", 27},
          {"expirationMonth", 3}},
         "DOE/JANE",
         "27",
         "03"},
        {"no holder, no expiry",
         {{"accountNumber", std::string("476173******0119")}},
         "",
         "00",
         "00"},
        {"holder and month of the wrong kind",
         {{"accountNumber", std::string("476173******0119")},
          {"cardHolder", 7},
          {"expirationYear", 2031},
          {"expirationMonth", std::string("March")}},
         "",
         "2031",
         "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card = sanitizedCardDictionary({data, c.info});
        ASSERT_TRUE(card);
        EXPECT_EQ(card->data, data);
        ASSERT_TRUE(card->infoDict);
        EXPECT_EQ(card->infoDict->accountNumber, "476173******0119");
        EXPECT_EQ(card->infoDict->accountHolder, c.holder);
        EXPECT_EQ(card->infoDict->expYear, c.year);
        EXPECT_EQ(card->infoDict->expMonth, c.month);
    }
}

TEST(SanitizedCardDict, NoneWithoutATextNumberOrWithoutData) {
    const platform::Bytes data{0x01};
    // The first two fail on the number, which is an integer or absent; the last two each lack one
    // half of the pair.
    const ZUDReaderManagerCardData cases[] = {
        {data, ASCMaskedCardDictionary{{"accountNumber", 4761}}},
        {data, ASCMaskedCardDictionary{{"cardHolder", std::string("DOE/JANE")}}},
        {data, std::nullopt},
        {std::nullopt, ASCMaskedCardDictionary{{"accountNumber", std::string("476173******0119")}}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(sanitizedCardDictionary(c));
    }
}

} // namespace
} // namespace payment
