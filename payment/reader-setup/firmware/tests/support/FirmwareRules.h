#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace payment::test {

// A firmware answer of two files (300 kB and 100 kB, with signatures) served by the double.
// `delay` holds each file back that many seconds.
inline nlohmann::json twoFileFirmwareRule(const std::string& missingFile = "", double delay = 0) {
    nlohmann::json files = {{"/fw/one.bin", {{"size", 300000}, {"seed", 1}}},
                            {"/fw/one.sig", {{"size", 256}, {"seed", 2}}},
                            {"/fw/two.bin", {{"size", 100000}, {"seed", 3}}},
                            {"/fw/two.sig", {{"size", 256}, {"seed", 4}}}};
    files.erase(missingFile);
    nlohmann::json answer = {{"up_to_date", false},
                             {"firmware",
                              {{{"firmware_url", "{origin}/fw/one.bin"},
                                {"signature_url", "{origin}/fw/one.sig"},
                                {"firmware_vsn", "1.2.4.0"},
                                {"firmware_vsn_int", 0x01020400}},
                               {{"firmware_url", "{origin}/fw/two.bin"},
                                {"signature_url", "{origin}/fw/two.sig"},
                                {"firmware_vsn", "1.2.5.0"},
                                {"firmware_vsn_int", 0x01020500}}}}};
    return {{"firmware_update", {{"answer", answer}, {"files", files}, {"delay", delay}}}};
}

// A firmware answer of one file of `size` bytes with its signature, served by the double.
inline nlohmann::json oneFileFirmwareRule(int size) {
    nlohmann::json answer = {{"up_to_date", false},
                             {"firmware",
                              {{{"firmware_url", "{origin}/fw/one.bin"},
                                {"signature_url", "{origin}/fw/one.sig"},
                                {"firmware_vsn", "1.2.4.0"},
                                {"firmware_vsn_int", 0x01020400}}}}};
    nlohmann::json files = {{"/fw/one.bin", {{"size", size}, {"seed", 7}}},
                            {"/fw/one.sig", {{"size", 256}, {"seed", 9}}}};
    return {{"firmware_update", {{"answer", answer}, {"files", files}}}};
}

} // namespace payment::test
