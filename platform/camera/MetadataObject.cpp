/*
 * Maps each code type to its printed name; a value outside the enumeration gives an empty string.
 */
#include "platform/camera/MetadataObject.h"

namespace platform {

std::string_view codeTypeName(CodeType type) {
    switch (type) {
    case CodeType::EAN8:
        return "EAN-8";
    case CodeType::EAN13:
        return "EAN-13";
    case CodeType::PDF417:
        return "PDF417";
    }
    return "";
}

} // namespace platform
