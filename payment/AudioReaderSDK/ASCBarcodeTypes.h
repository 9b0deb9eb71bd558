#pragma once

namespace payment {

// Barcode types: 1 to 33 and 39 to 58 as named by PREFIX_barcodeType2Text; -1 when none was
// found.
inline constexpr int kBarcodeTypeNone = -1;
inline constexpr int kBarcodeTypeUPC = 1;

// The name of a barcode type; "Unknown" for a number without one. With `extended` set, type 1
// is "UPC-A".
const char* PREFIX_barcodeType2Text(int type, int extended);

// The type of a symbology identifier ("]", code character, modifier; the first character is not
// tested) and its code; -1 for an identifier shorter than three characters or one without a type.
int PREFIX_isoBarType2Normal(const char* isoIdentifier, const char* code);

// The extended type of an Opticon code character; -1 for a character without one.
int PREFIX_opticonBarType2Extended(char codeCharacter);

} // namespace payment
