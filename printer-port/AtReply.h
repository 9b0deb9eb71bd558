#pragma once

#include <optional>
#include <string>

namespace printerport {

// A Bluetooth module's answer to an AT command, judged on all the text gathered so far.
struct AtReply {
    bool complete = false;             // "\r\nOK\r\n" or "\r\nERROR\r\n" has arrived
    std::optional<std::string> answer; // none: the expected title or its characters are missing
};

// "\r\nERROR\r\n" answers itself; after "\r\nOK\r\n" the answer is "\r\nOK\r\n" without a
// title, else the text from the title on (all of it for length 0, else the title and `length`
// characters).
AtReply judgeAtReply(const std::string& text, const std::optional<std::string>& title,
                     size_t length);

} // namespace printerport
