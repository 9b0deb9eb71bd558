#include "payment/checkout/ZUDResourceManager.h"

namespace payment {

ZUDResourceManager& ZUDResourceManager::sharedInstance() {
    static ZUDResourceManager* instance =
        new ZUDResourceManager(defaultFolder(), platform::HttpsClient());
    return *instance;
}

std::filesystem::path ZUDResourceManager::defaultFolder() {
    return std::filesystem::temp_directory_path() / "ZUDResources";
}

ZUDResourceManager::ZUDResourceManager(std::filesystem::path folder, platform::HttpsClient loader)
    : folder_(std::move(folder)), loader_(std::move(loader)) {}

ZUDResourceManager::ImagePtr
ZUDResourceManager::cachedImageForImageURLString(const std::string& urlString) {
    return cachedImageForImageURLString(urlString, true);
}

ZUDResourceManager::ImagePtr ZUDResourceManager::cachedImageForImageURLString(const std::string&,
                                                                              bool, double) {
    return nullptr;
}

bool ZUDResourceManager::cachedImageExistsForURLString(const std::string&) const {
    return false;
}

std::optional<platform::Bytes>
ZUDResourceManager::savedImageDataForUrlString(const std::string&) const {
    return std::nullopt;
}

bool ZUDResourceManager::loadImageForURLString(const std::string& urlString,
                                               ImageCompletion completion) {
    return loadImageForURLString(urlString, false, std::move(completion));
}

bool ZUDResourceManager::loadImageForURLString(const std::string&, bool, ImageCompletion) {
    return false;
}

void ZUDResourceManager::addImage(const ImagePtr&, const std::string&) {}
void ZUDResourceManager::removeImageFromMemoryCacheForUrlString(const std::string&) {}
void ZUDResourceManager::writeImageWithData(const platform::Bytes&, const std::string&) {}
std::optional<std::string> ZUDResourceManager::urlStringByCachingImage(const ImagePtr&) {
    return std::nullopt;
}
bool ZUDResourceManager::removeCachedImageForUrlString(const std::string&) {
    return false;
}
bool ZUDResourceManager::moveCachedImage(const std::string&, const std::string&) {
    return false;
}
bool ZUDResourceManager::isTemporaryUrlString(const std::string&) {
    return false;
}
std::optional<std::string>
ZUDResourceManager::filePathForCachedImageWithUrlString(const std::optional<std::string>&) const {
    return std::nullopt;
}
bool ZUDResourceManager::imageExistsForProduct(const ProductPtr&) const {
    return false;
}
ZUDResourceManager::ImagePtr ZUDResourceManager::cachedImageForProduct(const ProductPtr&) {
    return nullptr;
}
bool ZUDResourceManager::loadImageForProduct(const ProductPtr&, ImageCompletion) {
    return false;
}
bool ZUDResourceManager::setImage(const ImagePtr&, const ProductPtr&) {
    return false;
}
bool ZUDResourceManager::removeCachedImageForProduct(const ProductPtr&) {
    return false;
}
bool ZUDResourceManager::removeTemporaryImageForProduct(const ProductPtr&) {
    return false;
}

} // namespace payment
