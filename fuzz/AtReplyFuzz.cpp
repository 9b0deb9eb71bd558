// What a printer's Bluetooth module answers to an AT command: any text, judged against a title
// and a value length as the settings reads do. The first byte gives the length; the rest is the
// answer before its first NUL and, after it, the expected title (none when there is no NUL). An
// answer is always a piece of the text.

#include "fuzz/FuzzInput.h"
#include "printer-port/AtReply.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t length = data[0] % 40;
    auto [text, titleText] = fuzz::twoTexts(data + 1, size - 1);
    std::optional<std::string> title;
    if (fuzz::text(data + 1, size - 1).find('\0') != std::string_view::npos) {
        title = titleText;
    }
    auto reply = printerport::judgeAtReply(text, title, length);
    if (!reply.complete) {
        fuzz::require(!reply.answer);
    }
    if (reply.answer) {
        fuzz::require(text.find(*reply.answer) != std::string::npos);
    }
    return 0;
}
