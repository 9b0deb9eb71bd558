// What a printer answers about its Bluetooth settings, read as the settings managers read it.
// The first byte picks the reader: a portable printer's reply to reading a setting (the second
// byte is the setting's code; the rest arrives in reads of at most four bytes, a byte before
// each giving its size), its reply to a write (reads of at most sixteen bytes, judged after each
// read), or an AT module's text answering each settings query. A read answer is only a value
// that followed the command's echo; a write's verdict, once given, stands; every AT setting is
// one the module's answer spelled out.

#include "fuzz/FuzzInput.h"
#include "printer-port/AtReply.h"
#include "printer-port/AtSettingAnswers.h"
#include "printer-port/BluetoothSettingReply.h"

#include <algorithm>
#include <variant>

using namespace printerport;
using platform::Bytes;

namespace {

bool cameOnTheLine(const Bytes& line, const Bytes& part) {
    return std::search(line.begin(), line.end(), part.begin(), part.end()) != line.end();
}

// Calls `take` with each read's bytes until it says to stop.
template <typename Take>
void readInPieces(const uint8_t* data, size_t size, size_t largest, Take take) {
    size_t at = 0;
    while (at < size) {
        size_t piece = std::min<size_t>(size - at - 1, data[at] % (largest + 1));
        ++at;
        if (!take(data + at, piece)) {
            return;
        }
        at += piece;
    }
}

void readSetting(uint8_t code, const uint8_t* data, size_t size) {
    SettingReadReply reply(code);
    Bytes line;
    readInPieces(data, size, 4, [&](const uint8_t* bytes, size_t count) {
        line.insert(line.end(), bytes, bytes + count);
        auto answer = reply.add(bytes, count);
        if (!answer) {
            return true;
        }
        Bytes value = reply.command();
        if (const int* number = std::get_if<int>(&*answer)) {
            fuzz::require(*number == 0 || *number == 1);
            value.push_back(uint8_t(*number));
        } else {
            const auto& text = std::get<std::string>(*answer);
            fuzz::require(!text.empty() && text.find('\0') == std::string::npos);
            value.insert(value.end(), text.begin(), text.end());
            value.push_back(0);
        }
        fuzz::require(cameOnTheLine(line, value));
        return false;
    });
}

void judgeWrite(const uint8_t* data, size_t size) {
    Bytes line;
    std::optional<bool> verdict;
    readInPieces(data, size, 16, [&](const uint8_t* bytes, size_t count) {
        line.insert(line.end(), bytes, bytes + count);
        auto now = judgeSettingWriteReply(line);
        fuzz::require(!verdict || now == verdict);
        verdict = now;
        return true;
    });
}

bool spelledOut(const std::string& text, const std::optional<std::string>& part) {
    return !part || text.find(*part) != std::string::npos;
}

std::optional<std::string> answer(const std::string& text, const char* title, size_t length) {
    return judgeAtReply(text, std::string(title), length).answer;
}

void readAtSettings(const uint8_t* data, size_t size) {
    auto [text, second] = fuzz::twoTexts(data, size);
    for (const char* title : {"*AGLN:", "*ADIPS:"}) {
        auto name = quotedSetting(answer(text, title, 0), title);
        fuzz::require(spelledOut(text, name) && (!name || name->find('"') == std::string::npos));
    }
    auto tail = portNameSettingTail(answer(text, "*ADIPS:", 0));
    fuzz::require(spelledOut(text, tail) && (!tail || tail->find('\r') == std::string::npos));
    auto security = securitySetting(answer(text, "*AGSM:", 1));
    fuzz::require(!security || (*security >= 0 && *security <= 2));
    (void)pairingPermissionSetting(answer(text, "*AGPM:", 3));
    (void)autoConnectSetting(answer(text, "*ADDCP:", 3), answer(second, "*ADNRP:", 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size < 2) {
        return 0;
    }
    switch (data[0] % 3) {
    case 0:
        readSetting(data[1], data + 2, size - 2);
        break;
    case 1:
        judgeWrite(data + 1, size - 1);
        break;
    default:
        readAtSettings(data + 1, size - 1);
        break;
    }
    return 0;
}
