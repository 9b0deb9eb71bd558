/*
 * Brings UTF-8 text into folded UTF-16 forms for matching, and orders names for display. The
 * matching functions fold both sides alike and then compare code units, so the locale plays no
 * part in them; the ordering uses a collator that is built once per thread and kept. When ICU
 * reports an error, folding keeps the accents and ordering falls back to comparing bytes.
 */
#include "payment/catalogue/TextFolding.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace payment::catalogue {

namespace {

std::u16string toU16(const icu::UnicodeString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()),
                          static_cast<size_t>(text.length()));
}

// Decomposition splits an accented letter into its base and a combining mark, so dropping the
// marks leaves the base: "é" becomes "e" and U+0301, then "e". A letter without a decomposition,
// such as "ø", stays as it is.
icu::UnicodeString withoutMarks(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) {
        return text;
    }
    icu::UnicodeString decomposed = nfd->normalize(text, status);
    if (U_FAILURE(status)) {
        return text;
    }
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) {
            bare.append(c);
        }
        // Steps over one or two code units, so a surrogate pair is never cut in half.
        i += U16_LENGTH(c);
    }
    return bare;
}

// Null when the collator could not be made. That outcome is kept as well, so the thread does not
// try again.
const icu::Collator* standardCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's collation is byte order, which would sort every capital first.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made) {
            return std::unique_ptr<icu::Collator>();
        }
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Secondary strength tells accents apart but not case, so "item" and "Item" compare as
        // equal.
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    return collator.get();
}

} // namespace

std::u16string TextFolding::foldedCaseAndDiacritics(const std::string& text) {
    icu::UnicodeString bare = withoutMarks(icu::UnicodeString::fromUTF8(text));
    return toU16(bare.foldCase());
}

std::u16string TextFolding::foldedCase(const std::string& text) {
    return toU16(icu::UnicodeString::fromUTF8(text).foldCase());
}

bool TextFolding::containsIgnoringCaseAndDiacritics(const std::string& text,
                                                    const std::string& word) {
    // An empty word is found at position 0, so it matches every text.
    return foldedCaseAndDiacritics(text).find(foldedCaseAndDiacritics(word)) !=
           std::u16string::npos;
}

bool TextFolding::equalsIgnoringCase(const std::string& a, const std::string& b) {
    return foldedCase(a) == foldedCase(b);
}

bool TextFolding::beginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return foldedCase(text).starts_with(foldedCase(prefix));
}

int TextFolding::localizedStandardCompare(const std::string& a, const std::string& b) {
    const icu::Collator* collator = standardCollator();
    if (!collator) {
        return a.compare(b);
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator->compareUTF8(a, b, status);
    if (U_FAILURE(status)) {
        return a.compare(b);
    }
    return result;
}

} // namespace payment::catalogue
