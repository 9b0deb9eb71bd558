#pragma once

#include <string>

namespace payment {

// How the image cache names its files. A picture taken on the device keeps its own temporary
// name; any other URL is stored under the MD5 of its UTF-8 bytes, so no part of a server's URL
// reaches the file system.
inline constexpr const char* temporaryImagePrefix = "TEMPORARYIMAGE-";

// The text after the last "/" once trailing slashes are dropped ("/" for "/", "" for "").
std::string lastPathComponent(const std::string& path);
bool isTemporaryImageUrlString(const std::string& urlString);
// 32 lower-case hexadecimal digits.
std::string md5Hex(const std::string& text);
std::string cacheFileNameForUrlString(const std::string& urlString);
// "TEMPORARYIMAGE-" with a fresh random UUID, then ".jpeg".
std::string newTemporaryImageName();

} // namespace payment
