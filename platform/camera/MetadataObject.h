#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The kinds of machine-readable code the camera layer recognises.
enum class CodeType { EAN8, EAN13, PDF417 };

// The symbology's own name: "EAN-8", "EAN-13", "PDF417".
std::string_view codeTypeName(CodeType type);

// One code seen in a frame: its kind and, when it decoded to text, that text.
struct MetadataObject {
    CodeType type = CodeType::EAN13;
    std::optional<std::string> text;

    bool operator==(const MetadataObject&) const = default;
};

} // namespace platform
