#pragma once

#include "payment/model/Value.h"

#include <map>
#include <optional>
#include <string>

namespace payment {

// Query strings of the URLs by which a payment is handed to the merchant app and its result
// comes back. URLs are absolute URL texts; none stands for an invalid one.

// Every UTF-8 byte percent-encoded except ASCII letters, digits, "-", ".", "_" and "~".
std::string KLVStringByEscapingForURLArgument(const std::string& text);
// "+" read as a blank, then percent escapes decoded; none when they do not make UTF-8.
std::optional<std::string> KLVStringByUnescapingFromURLQuery(const std::string& text);

// The path replaced by `path` (which carries its own leading "/"); query and fragment kept.
std::optional<std::string> KLVURLByReplacingPathWithPath(const std::string& url,
                                                         const std::string& path);
// The path extended by `relativePath` and standardised ("." and ".." resolved, doubled "/"
// removed); a relative path of two or more characters that ends in "/" keeps a final "/".
std::optional<std::string> KLVURLByAppendingPathWithRelativePath(const std::string& url,
                                                                 const std::string& relativePath);
// The object's pairs appended to the query, sorted by name, names and values escaped.
std::optional<std::string> KLVURLByAppendingParameters(const std::string& url,
                                                       const Json& parameters);
std::optional<std::string>
KLVURLByAppendingParameterName(const std::string& url, const std::string& name, const Json& value);
std::optional<std::map<std::string, std::string>> KLVQueryDictionary(const std::string& url);
// The pairs of a form-encoded text; a later pair replaces an earlier one of the same name.
std::optional<std::map<std::string, std::string>>
KLVDictionaryWithFormEncodedString(const std::optional<std::string>& text);

} // namespace payment
