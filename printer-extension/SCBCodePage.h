/*
 * Names the character tables in a numbering independent of the printers and declares the encoders
 * that translate it. The encoders take a plain integer, so types without a name can be passed as
 * numbers.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// The character tables the builders can select (values 0..42; 20, 21, 41 and 42 are known by
// their printer table numbers only).
enum SCBCodePageType : uint64_t {
    // The values are indexes into the encoders' tables, so inserting or reordering names would
    // select the wrong printer tables.
    SCBCodePageTypeCP437 = 0,
    SCBCodePageTypeCP737 = 1,
    SCBCodePageTypeCP772 = 2,
    SCBCodePageTypeCP774 = 3,
    SCBCodePageTypeCP851 = 4,
    SCBCodePageTypeCP852 = 5,
    SCBCodePageTypeCP855 = 6,
    SCBCodePageTypeCP857 = 7,
    SCBCodePageTypeCP858 = 8,
    SCBCodePageTypeCP860 = 9,
    SCBCodePageTypeCP861 = 10,
    SCBCodePageTypeCP862 = 11,
    SCBCodePageTypeCP863 = 12,
    SCBCodePageTypeCP864 = 13,
    SCBCodePageTypeCP865 = 14,
    SCBCodePageTypeCP866 = 15,
    SCBCodePageTypeCP869 = 16,
    SCBCodePageTypeCP874 = 17,
    SCBCodePageTypeCP928 = 18,
    SCBCodePageTypeKatakana = 19,
    // Numbering resumes at 22 because 20 and 21 have table entries but no name. Type 21 gives the
    // same printer number as CP1252 in each of the tables.
    SCBCodePageTypeCP1001 = 22,
    SCBCodePageTypeCP1250 = 23,
    SCBCodePageTypeCP1251 = 24,
    SCBCodePageTypeCP1252 = 25,
    SCBCodePageTypeCP2001 = 26,
    SCBCodePageTypeCP3001 = 27,
    SCBCodePageTypeCP3002 = 28,
    SCBCodePageTypeCP3011 = 29,
    SCBCodePageTypeCP3012 = 30,
    SCBCodePageTypeCP3021 = 31,
    SCBCodePageTypeCP3041 = 32,
    SCBCodePageTypeCP3840 = 33,
    SCBCodePageTypeCP3841 = 34,
    SCBCodePageTypeCP3843 = 35,
    SCBCodePageTypeCP3844 = 36,
    SCBCodePageTypeCP3845 = 37,
    SCBCodePageTypeCP3846 = 38,
    SCBCodePageTypeCP3847 = 39,
    SCBCodePageTypeCP3848 = 40,
};

// Selects the printer's character table; each language numbers its tables its own way.
class SCBCodePage {
public:
    // The same type can give different bytes per language: CP866 is table 10 here, 17 in ESC/POS
    // and 8 in the mobile form.
    static void appendOnyx(platform::Bytes& commands, uint64_t type);
    static void appendOnyxGraphic(platform::Bytes& commands, uint64_t type);
    static void appendEscPos(platform::Bytes& commands, uint64_t type);
    static void appendEscPosMobile(platform::Bytes& commands, uint64_t type);
    static void appendOnyxDotImpact(platform::Bytes& commands, uint64_t type);
};
