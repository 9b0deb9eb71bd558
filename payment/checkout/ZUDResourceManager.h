#pragma once

#include "payment/checkout/ZUDImageCacheProduct.h"
#include "payment/checkout/ZUDImageMemoryCache.h"
#include "platform/foundation/Bytes.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/Image.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// The payment package's cache of remote images (card-scheme icons, payment-option images,
// catalogue pictures): decoded images in memory, downloaded bytes in a folder of the caches
// directory. Public operations are called on the main queue; downloads and disk writes run on
// the global queue and every completion arrives on the main queue.
class ZUDResourceManager {
public:
    using ImagePtr = platform::ui::Image::Ptr;
    using ImageCompletion = std::function<void(ImagePtr)>;
    using ProductPtr = std::shared_ptr<ZUDImageCacheProduct>;

    // Only HTTPS URLs are downloaded, with this time-out each; a reply is capped at the HTTPS
    // client's reply limit.
    static constexpr platform::Duration downloadTimeout = std::chrono::seconds(30);

    // The app's one cache, in defaultFolder(), downloading with the system's trust.
    static ZUDResourceManager& sharedInstance();
    // "$XDG_CACHE_HOME/till/ZUDResources" ("~/.cache" when the variable is unset or empty).
    static std::filesystem::path defaultFolder();

    // Creates the folder (with the folders above it); tests give their own folder and loader.
    ZUDResourceManager(std::filesystem::path folder, platform::HttpsClient loader);
    ZUDResourceManager(const ZUDResourceManager&) = delete;
    ZUDResourceManager& operator=(const ZUDResourceManager&) = delete;

    const std::filesystem::path& basePathForImagesOnDisk() const { return folder_; }

    ImagePtr cachedImageForImageURLString(const std::string& urlString);
    ImagePtr cachedImageForImageURLString(const std::string& urlString, bool usingMemoryCache,
                                          double scale = 1.0);
    bool cachedImageExistsForURLString(const std::string& urlString) const;
    std::optional<platform::Bytes> savedImageDataForUrlString(const std::string& urlString) const;

    // False (the completion then gets none on the main queue) for an empty URL, one that does
    // not parse or one that is not HTTPS; true when a cached image was handed over or a
    // download started.
    bool loadImageForURLString(const std::string& urlString, ImageCompletion completion);
    bool loadImageForURLString(const std::string& urlString, bool skipIfIsCached,
                               ImageCompletion completion);

    void addImage(const ImagePtr& image, const std::string& urlString);
    void removeImageFromMemoryCacheForUrlString(const std::string& urlString);
    // Written atomically on the global queue; failures are not reported.
    void writeImageWithData(const platform::Bytes& data, const std::string& urlString);
    // Stores the image as JPEG under a new temporary name; the file's path, or none when the
    // image is missing or the write failed.
    std::optional<std::string> urlStringByCachingImage(const ImagePtr& image);
    // True when the disk file was removed.
    bool removeCachedImageForUrlString(const std::string& urlString);
    bool moveCachedImage(const std::string& fromUrlString, const std::string& toUrlString);
    static bool isTemporaryUrlString(const std::string& urlString);
    std::optional<std::string>
    filePathForCachedImageWithUrlString(const std::optional<std::string>& urlString) const;

    bool imageExistsForProduct(const ProductPtr& product) const;
    ImagePtr cachedImageForProduct(const ProductPtr& product);
    // False, and no completion, when the product has no picture URL.
    bool loadImageForProduct(const ProductPtr& product, ImageCompletion completion);
    bool setImage(const ImagePtr& image, const ProductPtr& product);
    bool removeCachedImageForProduct(const ProductPtr& product);
    bool removeTemporaryImageForProduct(const ProductPtr& product);

private:
    // Downloads and their main-queue endings hold the cache itself, not the manager.
    std::filesystem::path folder_;
    platform::HttpsClient loader_;
    std::shared_ptr<ZUDImageMemoryCache> imageCache_;
};

} // namespace payment
