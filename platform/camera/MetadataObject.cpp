#include "platform/camera/MetadataObject.h"

namespace platform {

std::string_view metadataObjectTypeName(MetadataObjectType type) {
    switch (type) {
    case MetadataObjectType::EAN8:
        return "EAN-8";
    case MetadataObjectType::EAN13:
        return "EAN-13";
    case MetadataObjectType::PDF417:
        return "PDF417";
    }
    return "";
}

} // namespace platform
