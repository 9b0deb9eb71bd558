#pragma once

#include "platform/foundation/Bytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// One row of an encoder's table: what to append and the bytes that must come out, in hex.
struct EncoderCase {
    std::string name;
    std::function<void(platform::Bytes&)> append;
    std::string expected;
};

// Rows print as their name in test listings.
void PrintTo(const EncoderCase& row, std::ostream* out);

class EncoderTable : public ::testing::TestWithParam<EncoderCase> {};

std::string encoderCaseName(const ::testing::TestParamInfo<EncoderCase>& info);

#define ENCODER_TABLE(encoder, rows)                                                               \
    INSTANTIATE_TEST_SUITE_P(encoder, EncoderTable, ::testing::ValuesIn(rows), encoderCaseName)
