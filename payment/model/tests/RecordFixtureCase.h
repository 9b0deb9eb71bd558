#pragma once

#include "payment/model/NRVJSONObject.h"
#include "payment/model/RecordClass.h"

#include "payment/model/tests/FixtureFile.h"

#include <gtest/gtest.h>

#include <string>

namespace payment::testing {

// One fixture file of a record family: {"input": the JSON read, "written": what the record
// writes back, or null when the input must be refused}.
struct RecordFixtureCase {
    const char* file;
    const RecordClass& recordClass;
};

inline void expectFixtureRoundTrip(const std::string& family, const RecordFixtureCase& c) {
    Json fixture = fixtureJson(family, c.file);
    RecordPtr record = c.recordClass.read(&fixture["input"]);
    const Json& written = fixture["written"];
    if (written.is_null()) {
        EXPECT_EQ(record, nullptr) << c.file;
        return;
    }
    ASSERT_NE(record, nullptr) << c.file;
    EXPECT_EQ(record->proxyForJson(), written) << c.file;
    // What a record writes reads back to a record that writes the same.
    RecordPtr again = c.recordClass.read(&written);
    ASSERT_NE(again, nullptr) << c.file;
    EXPECT_EQ(again->proxyForJson(), written) << c.file;
}

} // namespace payment::testing
