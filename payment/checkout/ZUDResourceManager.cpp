/*
 * Keeps pictures under their URL strings, in a memory cache and as files in one folder, and
 * fetches them over HTTPS. Lookups try memory first and then the file. Downloads run on the
 * background queue and return to the main queue, where the memory cache is filled and the
 * completion called, while the file is written in the background. A product holds only a URL
 * string; a picture set on a product is saved as a JPEG file whose path becomes that string.
 */
#include "payment/checkout/ZUDResourceManager.h"

#include "payment/checkout/ZUDImageDecoding.h"
#include "payment/checkout/ZUDResourceNaming.h"
#include "payment/webservice/JpegEncoding.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace payment {

namespace {

namespace fs = std::filesystem;
using platform::ui::Image;

constexpr double temporaryImageJpegQuality = 0.5;

// A non-positive or non-finite scale would give the image an infinite or negative size.
double usableScale(double scale) {
    // Zero, -2 and NaN all become 1.0.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// The same bitmap, shared, at another scale.
Image::Ptr atScale(const Image::Ptr& image, double scale) {
    if (!image || image->scale() == scale)
        return image;
    // The added reference is for the new Image. The image passed in, which may be the cached one,
    // keeps its own scale.
    return std::make_shared<Image>(cairo_surface_reference(image->surface()), scale);
}

std::optional<platform::Bytes> readFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives empty bytes, not nullopt.
    return platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes both values over, so the caller's copies may disappear before the task runs. The result of
// the write is dropped; a failure costs only the saved copy.
void writeAtomicallyInBackground(platform::Bytes data, fs::path path) {
    platform::globalQueue().async([data = std::move(data), path = std::move(path)] {
        (void)platform::writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    });
}

bool isHttps(const platform::URL& url) {
    std::string scheme = url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "https" && url.host().has_value();
}

// The completion is queued, so it does not run inside the call that asked for the picture.
void answerOnMainQueue(const ZUDResourceManager::ImageCompletion& completion, Image::Ptr image) {
    if (!completion)
        return;
    platform::mainQueue().async([completion, image = std::move(image)] { completion(image); });
}

// The bytes of a successful reply, on the calling (background) thread.
std::optional<platform::Bytes> download(const platform::HttpsClient& loader,
                                        const std::string& urlString) {
    platform::HttpRequest request;
    request.url = urlString;
    request.timeout = ZUDResourceManager::downloadTimeout;
    auto reply = loader.perform(request);
    // A status from 200 to 299 is not enough: a 204 without a body also counts as no picture.
    if (!reply || reply->status < 200 || reply->status > 299 || reply->body.empty()) {
        return std::nullopt;
    }
    return platform::Bytes(reply->body.begin(), reply->body.end());
}

} // namespace

ZUDResourceManager& ZUDResourceManager::sharedInstance() {
    // Never freed: downloads still running when the process ends may use it.
    static auto* instance = new ZUDResourceManager(defaultFolder(), platform::HttpsClient());
    return *instance;
}

fs::path ZUDResourceManager::defaultFolder() {
    // Relative values of the variable are ignored, as the base-directory convention asks.
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    // With XDG_CACHE_HOME set to "cache" and HOME to "/home/user", the first is relative and
    // skipped, giving /home/user/.cache/till/ZUDResources.
    if (cacheHome && fs::path(cacheHome).is_absolute()) {
        base = cacheHome;
    } else if (home && *home) {
        base = fs::path(home) / ".cache";
    } else {
        base = fs::temp_directory_path() / ".cache";
    }
    return base / "till" / "ZUDResources";
}

ZUDResourceManager::ZUDResourceManager(fs::path folder, platform::HttpsClient loader)
    : folder_(std::move(folder)), loader_(std::move(loader)),
      imageCache_(std::make_shared<ZUDImageMemoryCache>()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Creation errors do not throw. A plain file in the folder's place is only logged, and the
    // manager is still constructed.
    if (fs::exists(folder_, ec) && !fs::is_directory(folder_, ec)) {
        platform::log("ZUDResourceManager: File exists at path " + folder_.string() +
                      " which is not a directory. ZUDResourceManager will not work correctly!!!");
    }
}

ZUDResourceManager::ImagePtr
ZUDResourceManager::cachedImageForImageURLString(const std::string& urlString) {
    return cachedImageForImageURLString(urlString, true);
}

// usingMemoryCache controls only whether a picture read from its file is stored in memory; memory
// is searched either way. The cache has one entry per URL string, so a hit stored at scale 2 and
// requested at 1 is rewrapped by atScale.
ZUDResourceManager::ImagePtr
ZUDResourceManager::cachedImageForImageURLString(const std::string& urlString,
                                                 bool usingMemoryCache, double scale) {
    if (urlString.empty())
        return nullptr;
    scale = usableScale(scale);
    if (auto image = imageCache_->objectForKey(urlString))
        return atScale(image, scale);
    auto data = savedImageDataForUrlString(urlString);
    auto image = data ? atScale(decodeImage(*data), scale) : nullptr;
    if (image && usingMemoryCache)
        imageCache_->setObject(image, urlString);
    return image;
}

// Looks at the folder only, so a picture known just through addImage does not count.
bool ZUDResourceManager::cachedImageExistsForURLString(const std::string& urlString) const {
    auto path = filePathForCachedImageWithUrlString(urlString);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::optional<platform::Bytes>
ZUDResourceManager::savedImageDataForUrlString(const std::string& urlString) const {
    auto path = filePathForCachedImageWithUrlString(urlString);
    return path ? readFile(*path) : std::nullopt;
}

bool ZUDResourceManager::loadImageForURLString(const std::string& urlString,
                                               ImageCompletion completion) {
    return loadImageForURLString(urlString, false, std::move(completion));
}

// The result says that the request was accepted, not that a picture will arrive. A rejected URL
// gives false and still answers the completion with null.
bool ZUDResourceManager::loadImageForURLString(const std::string& urlString, bool skipIfIsCached,
                                               ImageCompletion completion) {
    auto url = urlString.empty() ? std::nullopt : platform::URL::fromString(urlString);
    if (!url || !isHttps(*url)) {
        answerOnMainQueue(completion, nullptr);
        return false;
    }
    // Without a completion the flag has no effect and the download goes ahead. The cache lookup
    // may read and decode a file on the calling thread.
    if (skipIfIsCached && completion) {
        if (auto image = cachedImageForImageURLString(urlString)) {
            answerOnMainQueue(completion, image);
            return true;
        }
    }
    // Captures the loader, the shared cache and the finished path instead of this, so the task
    // does not depend on the manager's lifetime.
    platform::globalQueue().async([loader = loader_, cache = imageCache_,
                                   path = folder_ / cacheFileNameForUrlString(urlString), urlString,
                                   completion = std::move(completion)] {
        auto data = download(loader, urlString);
        auto image = data ? decodeImage(*data) : nullptr;
        platform::mainQueue().async(
            [cache, path, urlString, completion, image, data = std::move(data)] {
                // Bytes that do not decode are neither cached nor saved, so a bad reply cannot
                // replace a good picture.
                if (image) {
                    cache->setObject(image, urlString);
                    // The write is only queued here, so the file may not exist yet when the
                    // completion runs.
                    writeAtomicallyInBackground(*data, path);
                }
                if (completion)
                    completion(image);
            });
    });
    return true;
}

void ZUDResourceManager::addImage(const ImagePtr& image, const std::string& urlString) {
    if (!image || urlString.empty())
        return;
    imageCache_->setObject(image, urlString);
}

void ZUDResourceManager::removeImageFromMemoryCacheForUrlString(const std::string& urlString) {
    imageCache_->removeObjectForKey(urlString);
}

// Writes the file only. A picture already in memory under this string still wins in lookups until
// it is removed there.
void ZUDResourceManager::writeImageWithData(const platform::Bytes& data,
                                            const std::string& urlString) {
    auto path = filePathForCachedImageWithUrlString(urlString);
    if (data.empty() || !path)
        return;
    writeAtomicallyInBackground(data, *path);
}

std::optional<std::string> ZUDResourceManager::urlStringByCachingImage(const ImagePtr& image) {
    if (!image)
        return std::nullopt;
    auto jpeg = jpegRepresentation(*image, temporaryImageJpegQuality);
    if (!jpeg)
        return std::nullopt;
    // Written on the calling thread, so the path is returned only after the write has succeeded.
    const std::string path = (folder_ / newTemporaryImageName()).string();
    auto written = platform::writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
    if (!written)
        return std::nullopt;
    return path;
}

// The memory entry goes in any case; the result tells whether a file was deleted, so it is false
// for a picture that was only in memory.
bool ZUDResourceManager::removeCachedImageForUrlString(const std::string& urlString) {
    if (urlString.empty())
        return false;
    imageCache_->removeObjectForKey(urlString);
    std::error_code ec;
    return fs::remove(*filePathForCachedImageWithUrlString(urlString), ec);
}

bool ZUDResourceManager::moveCachedImage(const std::string& fromUrlString,
                                         const std::string& toUrlString) {
    if (fromUrlString.empty() || toUrlString.empty())
        return false;
    // Dereferencing is valid because filePathForCachedImageWithUrlString gives nullopt only for a
    // missing or empty string, and both were checked above.
    const auto from = *filePathForCachedImageWithUrlString(fromUrlString);
    const auto to = *filePathForCachedImageWithUrlString(toUrlString);
    std::error_code ec;
    // The target is cleared only for a move that can happen: without a source, or onto itself,
    // clearing it would lose the one picture there is.
    if (!fs::is_regular_file(from, ec))
        return false;
    if (from == to)
        return true;
    fs::remove(to, ec);
    fs::rename(from, to, ec);
    if (ec)
        return false;
    // Without this, memory would go on answering for the old string after its file has moved.
    imageCache_->removeObjectForKey(fromUrlString);
    return true;
}

bool ZUDResourceManager::isTemporaryUrlString(const std::string& urlString) {
    return isTemporaryImageUrlString(urlString);
}

std::optional<std::string> ZUDResourceManager::filePathForCachedImageWithUrlString(
    const std::optional<std::string>& urlString) const {
    if (!urlString || urlString->empty())
        return std::nullopt;
    return (folder_ / cacheFileNameForUrlString(*urlString)).string();
}

// Checks only that the product has a non-empty URL string, not that a picture is cached or can be
// loaded.
bool ZUDResourceManager::imageExistsForProduct(const ProductPtr& product) const {
    return product && !product->imageUrl().value_or("").empty();
}

ZUDResourceManager::ImagePtr ZUDResourceManager::cachedImageForProduct(const ProductPtr& product) {
    return product ? cachedImageForImageURLString(product->imageUrl().value_or("")) : nullptr;
}

bool ZUDResourceManager::loadImageForProduct(const ProductPtr& product,
                                             ImageCompletion completion) {
    // Here the completion is not called at all, unlike for a rejected URL string, so callers must
    // look at the result.
    if (!imageExistsForProduct(product))
        return false;
    return loadImageForURLString(*product->imageUrl(), std::move(completion));
}

bool ZUDResourceManager::setImage(const ImagePtr& image, const ProductPtr& product) {
    if (!product)
        return false;
    if (!image) {
        product->setImageUrl(std::nullopt);
        return true;
    }
    // The old temporary file is removed while the product still names it, since the URL string is
    // replaced below.
    removeTemporaryImageForProduct(product);
    auto path = urlStringByCachingImage(image);
    if (!path)
        return false;
    product->setImageUrl(path);
    return true;
}

bool ZUDResourceManager::removeCachedImageForProduct(const ProductPtr& product) {
    return product && removeCachedImageForUrlString(product->imageUrl().value_or(""));
}

// Having no temporary picture counts as success. False means that no file was deleted for a
// temporary URL string, for instance because it was already gone.
bool ZUDResourceManager::removeTemporaryImageForProduct(const ProductPtr& product) {
    const auto url = product ? product->imageUrl().value_or("") : "";
    if (!isTemporaryUrlString(url))
        return true;
    return removeCachedImageForUrlString(url);
}

} // namespace payment
