/*
 * Turns prices, VAT rates and quantities into amounts and formatted price strings. Unit values
 * come first, then line totals rounded with defaultNumberHandler(), then the displayed variants,
 * which round those same results again for display, and last the strings made by
 * priceStringForValue(). Sale totals take their own path: lines are summed per VAT rate and
 * rounded for display once per group, so they can differ from a sum of displayed line totals.
 * Merchant settings choose gross or net display, the formatter and the locale, and may be null.
 * Missing items, prices and rates mostly count as zero instead of raising an error.
 */
#include "payment/catalogue/ZUDDataManager.h"

#include "platform/foundation/Log.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

namespace payment::catalogue {

namespace {

using Product = std::shared_ptr<ZUDProductTransactionItem>;
using Custom = std::shared_ptr<ZUDCustomTransactionItem>;

// a × b kept exact, as the tax behaviour asks. A product beyond the decimal's digits is taken
// from operands rounded to the default places; beyond even that it is logged and counts zero.
Decimal times(const Decimal& a, const Decimal& b) {
    if (std::optional<Decimal> exact = a.multipliedBy(b)) {
        return *exact;
    }
    // Reached when the exact product had no result. Rounding both operands first shortens them, so
    // the second attempt needs fewer digits.
    DecimalContext places = ZUDDataManager::defaultNumberHandler();
    if (std::optional<Decimal> rounded = a.rounded(places).multipliedBy(b.rounded(places))) {
        return rounded->rounded(places);
    }
    platform::log("ZUDDataManager: an amount is beyond the decimal range");
    return Decimal();
}

// For results that must end at the default places, such as line totals. Plain times() keeps
// further digits while the product is exact.
Decimal timesRounded(const Decimal& a, const Decimal& b) {
    return times(a, b).rounded(ZUDDataManager::defaultNumberHandler());
}

// A null item or an unset quantity gives 0, which makes the whole line total zero.
Decimal quantityOf(const std::shared_ptr<ZUDTransactionItem>& item) {
    return Decimal::fromInteger(item ? item->quantity().value_or(0) : 0);
}

// Empty as soon as one link of price, product, VAT or rate is missing. That keeps "no rate" apart
// from a rate of zero until the caller decides.
std::optional<Decimal> rateOf(const std::shared_ptr<ZUDPrice>& price) {
    auto product = price ? price->product() : nullptr;
    auto vat = product ? product->valueAddedTax() : nullptr;
    return vat ? vat->tax() : std::nullopt;
}

} // namespace

// Applies the display rounding, which is separate from the default places used while calculating.
// A missing number becomes zero.
Decimal ZUDDataManager::decimalNumberByRoundingNumber(const std::optional<Decimal>& number) {
    return number ? number->rounded(displayNumberHandler()) : Decimal();
}

Decimal ZUDDataManager::valueForPrice(const std::shared_ptr<ZUDPrice>& price,
                                      bool includingTax) const {
    std::optional<Decimal> value = price ? price->value() : std::nullopt;
    if (!value) {
        return Decimal();
    }
    // The price cannot be null here, because a value was read from it above.
    auto product = price->product();
    auto vat = product ? product->valueAddedTax() : nullptr;
    // Without a VAT object the plain value is returned even when the caller asked for tax
    // included. The product with the multiplier is left unrounded, so later steps still see its
    // full digits.
    return includingTax && vat ? times(*value, vat->multiplier()) : *value;
}

Decimal ZUDDataManager::valueForProductTransactionItem(const Product& item,
                                                       bool includingTax) const {
    return valueForPrice(item ? item->productPrice() : nullptr, includingTax);
}

// A custom item carries its own price and rate instead of reaching them through a product. The
// stored price is net.
Decimal ZUDDataManager::valueForCustomTransactionItem(const Custom& item, bool includingTax) const {
    Decimal price = item ? item->price().value_or(Decimal()) : Decimal();
    std::optional<Decimal> rate = item ? item->valueAddedTax() : std::nullopt;
    if (!includingTax || !rate) {
        return price;
    }
    // The rate is a fraction, so adding 1 gives the gross factor: 10.00 at 0.19 becomes 10.00 ×
    // 1.19 = 11.90. Unlike valueForPrice(), the gross unit value is already rounded to the default
    // places here, before a quantity is applied.
    return timesRounded(price, *rate + Decimal::fromInteger(1));
}

// The quantity multiplies the unit value before display rounding. A rounding difference in the
// displayed unit price is therefore not multiplied along with it, and the displayed total need not
// equal displayed unit price times quantity.
Decimal ZUDDataManager::totalValueForProductTransactionItem(const Product& item,
                                                            bool includingTax) const {
    return timesRounded(valueForProductTransactionItem(item, includingTax), quantityOf(item));
}

Decimal ZUDDataManager::totalValueForCustomTransactionItem(const Custom& item,
                                                           bool includingTax) const {
    return timesRounded(valueForCustomTransactionItem(item, includingTax), quantityOf(item));
}

Decimal ZUDDataManager::displayedValueForPrice(const std::shared_ptr<ZUDPrice>& price,
                                               bool includingTax) const {
    return decimalNumberByRoundingNumber(valueForPrice(price, includingTax));
}
// The overloads without a flag follow the merchant's displayPricesIncludingVAT() setting, and show
// net values when there are no settings.
Decimal ZUDDataManager::displayedValueForPrice(const std::shared_ptr<ZUDPrice>& price) const {
    return displayedValueForPrice(price, displayPricesIncludingVAT());
}
Decimal ZUDDataManager::displayedValueForProductTransactionItem(const Product& item,
                                                                bool includingTax) const {
    return decimalNumberByRoundingNumber(valueForProductTransactionItem(item, includingTax));
}
Decimal ZUDDataManager::displayedValueForProductTransactionItem(const Product& item) const {
    return displayedValueForProductTransactionItem(item, displayPricesIncludingVAT());
}
Decimal ZUDDataManager::displayedValueForCustomTransactionItem(const Custom& item,
                                                               bool includingTax) const {
    return decimalNumberByRoundingNumber(valueForCustomTransactionItem(item, includingTax));
}
Decimal ZUDDataManager::displayedValueForCustomTransactionItem(const Custom& item) const {
    return displayedValueForCustomTransactionItem(item, displayPricesIncludingVAT());
}
// Rounds the finished line total, not the unit price, so it must stay built on
// totalValueForProductTransactionItem().
Decimal ZUDDataManager::totalDisplayedValueForProductTransactionItem(const Product& item,
                                                                     bool includingTax) const {
    return decimalNumberByRoundingNumber(totalValueForProductTransactionItem(item, includingTax));
}
Decimal ZUDDataManager::totalDisplayedValueForProductTransactionItem(const Product& item) const {
    return totalDisplayedValueForProductTransactionItem(item, displayPricesIncludingVAT());
}
Decimal ZUDDataManager::totalDisplayedValueForCustomTransactionItem(const Custom& item,
                                                                    bool includingTax) const {
    return decimalNumberByRoundingNumber(totalValueForCustomTransactionItem(item, includingTax));
}
Decimal ZUDDataManager::totalDisplayedValueForCustomTransactionItem(const Custom& item) const {
    return totalDisplayedValueForCustomTransactionItem(item, displayPricesIncludingVAT());
}

// The tax share of one unit, value × rate: 10.00 at 0.19 gives 1.90. It does not depend on the
// display setting, and a missing value or rate gives zero.
Decimal ZUDDataManager::taxValueForPrice(const std::shared_ptr<ZUDPrice>& price) const {
    std::optional<Decimal> value = price ? price->value() : std::nullopt;
    std::optional<Decimal> rate = rateOf(price);
    return value && rate ? times(*value, *rate) : Decimal();
}

Decimal ZUDDataManager::taxValueForCustomTransactionItem(const Custom& item) const {
    std::optional<Decimal> price = item ? item->price() : std::nullopt;
    std::optional<Decimal> rate = item ? item->valueAddedTax() : std::nullopt;
    return price && rate ? times(*price, *rate) : Decimal();
}

Decimal ZUDDataManager::displayedTaxValueForPrice(const std::shared_ptr<ZUDPrice>& price) const {
    return decimalNumberByRoundingNumber(taxValueForPrice(price));
}
Decimal ZUDDataManager::displayedTaxValueForCustomTransactionItem(const Custom& item) const {
    return decimalNumberByRoundingNumber(taxValueForCustomTransactionItem(item));
}
// Multiplies the tax before display rounding, for the same reason as the line totals do. A null
// item ends as zero, through both the null price and the zero quantity.
Decimal ZUDDataManager::totalTaxValueForProductTransactionItem(const Product& item) const {
    return timesRounded(taxValueForPrice(item ? item->productPrice() : nullptr), quantityOf(item));
}
Decimal ZUDDataManager::totalTaxValueForCustomTransactionItem(const Custom& item) const {
    return timesRounded(taxValueForCustomTransactionItem(item), quantityOf(item));
}
Decimal ZUDDataManager::totalDisplayedTaxValueForProductTransactionItem(const Product& item) const {
    return decimalNumberByRoundingNumber(totalTaxValueForProductTransactionItem(item));
}
Decimal ZUDDataManager::totalDisplayedTaxValueForCustomTransactionItem(const Custom& item) const {
    return decimalNumberByRoundingNumber(totalTaxValueForCustomTransactionItem(item));
}

std::string ZUDDataManager::priceSummaryForPrice(const std::shared_ptr<ZUDPrice>& price) const {
    return priceStringForValue(displayedValueForPrice(price));
}
std::string ZUDDataManager::displayedPriceForProductTransactionItem(const Product& item) const {
    return priceStringForValue(displayedValueForProductTransactionItem(item));
}
std::string
ZUDDataManager::totalDisplayedPriceForProductTransactionItem(const Product& item) const {
    return priceStringForValue(totalDisplayedValueForProductTransactionItem(item));
}
std::string ZUDDataManager::displayedPriceForCustomTransactionItem(const Custom& item) const {
    return priceStringForValue(displayedValueForCustomTransactionItem(item));
}
std::string ZUDDataManager::totalDisplayedPriceForCustomTransactionItem(const Custom& item) const {
    return priceStringForValue(totalDisplayedValueForCustomTransactionItem(item));
}

// Picks the formatter by the item's runtime type. A null item fails both casts, so it gives no
// string at all, as does an item of neither kind, where the typed methods would format zero.
std::optional<std::string> ZUDDataManager::displayedPriceForTransactionItem(
    const std::shared_ptr<ZUDTransactionItem>& item) const {
    if (auto product = std::dynamic_pointer_cast<ZUDProductTransactionItem>(item)) {
        return displayedPriceForProductTransactionItem(product);
    }
    if (auto custom = std::dynamic_pointer_cast<ZUDCustomTransactionItem>(item)) {
        return displayedPriceForCustomTransactionItem(custom);
    }
    return std::nullopt;
}

std::optional<std::string> ZUDDataManager::totalDisplayedPriceForTransactionItem(
    const std::shared_ptr<ZUDTransactionItem>& item) const {
    if (auto product = std::dynamic_pointer_cast<ZUDProductTransactionItem>(item)) {
        return totalDisplayedPriceForProductTransactionItem(product);
    }
    if (auto custom = std::dynamic_pointer_cast<ZUDCustomTransactionItem>(item)) {
        return totalDisplayedPriceForCustomTransactionItem(custom);
    }
    return std::nullopt;
}

// A missing value is formatted as zero. Without merchant settings there is no currency formatter,
// so the amount falls back to a plain string with two decimal digits.
std::string ZUDDataManager::priceStringForValue(const std::optional<Decimal>& value) const {
    Decimal amount = value.value_or(Decimal());
    auto settings = merchantSettings();
    return settings ? settings->newCurrencyFormatter()->stringFromNumber(amount)
                    : amount.stringValueTwoDecimalDigits();
}

Decimal ZUDDataManager::groupTotal(const Items& items, bool includingTax) const {
    Decimal sum;
    for (const auto& item : items) {
        // The static cast relies on the dynamic cast in the condition having just succeeded. An
        // item of neither kind reaches the custom branch as null and adds zero.
        Decimal line =
            std::dynamic_pointer_cast<ZUDProductTransactionItem>(item)
                ? totalValueForProductTransactionItem(
                      std::static_pointer_cast<ZUDProductTransactionItem>(item), includingTax)
                : totalValueForCustomTransactionItem(
                      std::dynamic_pointer_cast<ZUDCustomTransactionItem>(item), includingTax);
        // The running sum is brought back to the default places after each addition, so its digits
        // do not grow with the number of lines.
        sum = (sum + line).rounded(defaultNumberHandler());
    }
    return sum;
}

Decimal
ZUDDataManager::totalDisplayedValueForTransaction(const std::shared_ptr<ZUDTransaction>& sale,
                                                  bool includingTax) const {
    // A null sale or one without groups leaves the loop nothing to do, and the total stays zero.
    auto groups = sale ? sale->itemsGroupedByVatRate() : std::nullopt;
    Decimal total;
    // The map key is not needed in the body, since the lines find their own rates. With two
    // display places and rounding to nearest, two lines of 1.004 in one group sum to 2.008 and
    // show 2.01, while rounding per line would give 2.00.
    for (const auto& [rate, items] : groups.value_or(std::map<Decimal, Items>())) {
        // Rounded once per VAT rate, never per item.
        total = total + decimalNumberByRoundingNumber(groupTotal(items, includingTax));
    }
    return total;
}

// Unlike the item overloads, a sale total without a flag includes VAT whatever the merchant's
// display setting says.
Decimal ZUDDataManager::totalDisplayedValueForTransaction(
    const std::shared_ptr<ZUDTransaction>& sale) const {
    return totalDisplayedValueForTransaction(sale, true);
}

Decimal ZUDDataManager::totalDisplayedValueForCurrentTransaction() const {
    return currentTransaction_ ? totalDisplayedValueForTransaction(currentTransaction_) : Decimal();
}

Decimal ZUDDataManager::totalDisplayedTaxValueForTransaction(
    const std::shared_ptr<ZUDTransaction>& sale) const {
    if (!sale || sale->toManyIds("items").empty()) {
        return Decimal();
    }
    // Tax is the difference of the two rounded totals, not a sum of line taxes. This keeps net
    // plus tax equal to the total shown: 11.90 gross less 10.00 net leaves 1.90. Computing it from
    // the line taxes could break that equality by a rounding step.
    return totalDisplayedValueForTransaction(sale, true) -
           totalDisplayedValueForTransaction(sale, false);
}

std::string ZUDDataManager::priceSummaryForCurrentTransaction() const {
    return priceStringForValue(totalDisplayedValueForCurrentTransaction());
}
std::string
ZUDDataManager::priceSummaryForTransaction(const std::shared_ptr<ZUDTransaction>& sale) const {
    return priceStringForValue(totalDisplayedValueForTransaction(sale));
}
std::string ZUDDataManager::taxSummaryForCurrentTransaction() const {
    return taxSummaryForTransaction(currentTransaction_);
}
std::string
ZUDDataManager::taxSummaryForTransaction(const std::shared_ptr<ZUDTransaction>& sale) const {
    return priceStringForValue(totalDisplayedTaxValueForTransaction(sale));
}
// The sale may be null here; the called method then gives zero.
std::string ZUDDataManager::netSummaryForCurrentTransaction() const {
    return priceStringForValue(totalDisplayedValueForTransaction(currentTransaction_, false));
}

bool ZUDDataManager::isTerminalMode() const {
    auto settings = merchantSettings();
    return settings && settings->isTerminalModeEnabled();
}

// Missing settings read as false, so prices are then treated as net.
bool ZUDDataManager::displayPricesIncludingVAT() const {
    auto settings = merchantSettings();
    return settings && settings->displayPricesIncludingVAT();
}

// Turns an amount as typed into the net amount that custom items store. The caller's value is
// changed only when it counts as gross and a rate is known.
std::optional<Decimal>
ZUDDataManager::netValueForDisplayedValue(const std::optional<Decimal>& value,
                                          const std::shared_ptr<ZUDValueAddedTax>& vat) const {
    std::optional<Decimal> rate = vat ? vat->tax() : std::nullopt;
    // Either setting is enough to make the value gross: terminal mode does so even if prices are
    // displayed without VAT. When both are off, the value is already net and is returned as it
    // came.
    if (!value || !rate || (!displayPricesIncludingVAT() && !isTerminalMode())) {
        return value;
    }
    // The exact tax share divided once, straight to the default places: 11.90 × 0.19 / 1.19
    // is 1.9 exactly, never a quotient cut short before its rounding.
    std::optional<Decimal> taxPart =
        times(*value, *rate).dividedBy(vat->multiplier(), defaultNumberHandler());
    if (!taxPart) {
        return value;
    }
    // Subtracting the rounded tax, instead of dividing for the net, makes the two parts add up to
    // the typed amount: 11.90 − 1.90 = 10.00.
    return *value - *taxPart;
}

// The symbol follows the merchant's locale, not currencyCode(), so the two settings have to agree
// for a consistent display. An empty string stands for no locale or a failed ICU lookup.
std::string ZUDDataManager::currencySymbol() const {
    std::optional<std::string> identifier = locale();
    if (!identifier) {
        return "";
    }
    // ICU reports errors through this variable instead of throwing, and it must start as success
    // because ICU calls do nothing when handed a failed status.
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(identifier->c_str()), status);
    if (U_FAILURE(status)) {
        return "";
    }
    std::string symbol;
    // toUTF8String() appends to its argument, so the string has to start empty.
    symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol).toUTF8String(symbol);
    return symbol;
}

std::optional<std::string> ZUDDataManager::currencyCode() const {
    auto settings = merchantSettings();
    return settings ? settings->currencyCode() : std::nullopt;
}

std::optional<std::string> ZUDDataManager::locale() const {
    auto settings = merchantSettings();
    return settings ? settings->locale() : std::nullopt;
}

} // namespace payment::catalogue
