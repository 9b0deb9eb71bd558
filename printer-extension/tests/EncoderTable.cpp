#include "printer-extension/tests/EncoderTable.h"

void PrintTo(const EncoderCase& row, std::ostream* out) {
    *out << row.name;
}

std::string encoderCaseName(const ::testing::TestParamInfo<EncoderCase>& info) {
    return info.param.name;
}

// Appending starts from bytes already in the buffer, as in a builder: nothing before them may
// change.
TEST_P(EncoderTable, AppendsExactlyTheRowsBytes) {
    const auto& row = GetParam();
    platform::Bytes commands = {0xEE};
    row.append(commands);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), 0xEE);
    commands.erase(commands.begin());
    EXPECT_EQ(platform::hexString(commands),
              platform::hexString(platform::bytesFromHex(row.expected)));
}
