/*
 * Looks for the closing marker in the gathered text and cuts the answer out; ERROR is tested first
 * and so wins over an OK.
 */
#include "printer-port/AtReply.h"

namespace printerport {

AtReply judgeAtReply(const std::string& text, const std::optional<std::string>& title,
                     size_t length) {
    static const std::string error = "\r\nERROR\r\n";
    static const std::string ok = "\r\nOK\r\n";
    if (text.find(error) != std::string::npos) {
        return {true, error};
    }
    if (text.find(ok) == std::string::npos) {
        return {};
    }
    if (!title) {
        return {true, ok};
    }
    size_t at = text.find(*title);
    if (at == std::string::npos) {
        return {true, std::nullopt};
    }
    if (length == 0) {
        return {true, text.substr(at)};
    }
    // substr would quietly return a shorter text, so the length is checked first: a 6-character
    // title with length 1 needs 7 characters.
    if (at + title->size() + length > text.size()) {
        return {true, std::nullopt};
    }
    return {true, text.substr(at, title->size() + length)};
}

} // namespace printerport
