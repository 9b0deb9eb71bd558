/*
 * Shows a server image in a view: a cached image goes in at once, a missing one is downloaded, and
 * the download's callback runs the same function again to read it from the cache.
 */
#include "payment/NRVUIElements/ImageViewResourceLoading.h"

#include "payment/checkout/ZUDResourceManager.h"
#include "platform/ui/MainScreen.h"

namespace payment {

void updateWithImageFromURLString(const std::shared_ptr<platform::ui::ImageView>& view,
                                  const std::string& urlString, bool loadIfNeeded,
                                  std::function<void(bool)> completion, ZUDResourceManager* cache) {
    if (urlString.empty() || !view) {
        return;
    }
    // The callback keeps only a reference to this manager, so a cache passed in must still exist
    // when the download ends.
    ZUDResourceManager& manager = cache ? *cache : ZUDResourceManager::sharedInstance();
    if (auto image = manager.cachedImageForImageURLString(urlString, false,
                                                          platform::ui::mainScreen().scale)) {
        view->setImage(image);
        if (completion) {
            completion(true);
        }
        return;
    }
    if (!loadIfNeeded) {
        if (completion) {
            completion(false);
        }
        return;
    }
    std::weak_ptr<platform::ui::ImageView> weak = view;
    manager.loadImageForURLString(
        urlString, false,
        [weak, urlString, completion = std::move(completion), &manager](auto image) {
            auto shown = weak.lock();
            if (image && shown) {
                // Loading is off on this second pass, so an image still not in the cache ends in
                // completion(false), not in another download.
                updateWithImageFromURLString(shown, urlString, false, completion, &manager);
            }
        });
}

} // namespace payment
