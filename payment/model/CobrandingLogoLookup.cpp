/*
 * Turns a usage number into a logo address in three steps: usage and screen give the expected
 * pixel box, usage and box pick one image set, and the screen scale picks one image of that set.
 * Any step that finds nothing ends the lookup with none. A found address is cached by usage under
 * the mutex, so later calls with non-empty sets answer from the cache without searching them.
 */
#include "payment/model/CobrandingLogoLookup.h"

#include "platform/ui/MainScreen.h"

#include <array>

namespace payment {

namespace {

struct PixelBox {
    long long width;
    long long height;
};

// Points per usage 1..6: width and height on a tablet, width on tall and short phones, height
// on a phone.
struct BoxRow {
    long long tabletWidth, tallPhoneWidth, shortPhoneWidth, tabletHeight, phoneHeight;
};
constexpr std::array<BoxRow, 6> kBoxes{{
    {400, 280, 280, 400, 280},
    {280, 280, 280, 280, 200},
    {500, 558, 470, 396, 212},
    {500, 558, 470, 366, 251},
    {400, 280, 280, 140, 80},
    {500, 558, 470, 245, 161},
}};

std::optional<PixelBox> pixelBoxForUsage(long usage) {
    if (usage < 1 || usage > static_cast<long>(kBoxes.size())) {
        return std::nullopt;
    }
    const BoxRow& row = kBoxes[static_cast<size_t>(usage - 1)];
    platform::ui::DeviceProfile screen = platform::ui::mainScreen();
    if (screen.idiom == platform::ui::Idiom::Pad) {
        return PixelBox{row.tabletWidth, row.tabletHeight};
    }
    // Only the width depends on this: usage 3 wants 558 by 212 from a height of 568 points up, and
    // 470 by 212 below it.
    bool tall = screen.screenSize.height >= 568;
    return PixelBox{tall ? row.tallPhoneWidth : row.shortPhoneWidth, row.phoneHeight};
}

std::shared_ptr<KLVJSCobrandingImageWrapper>
lastMatchingSet(const std::vector<std::shared_ptr<KLVJSCobrandingImageWrapper>>& sets, long usage,
                const PixelBox& box) {
    std::shared_ptr<KLVJSCobrandingImageWrapper> found;
    for (const auto& set : sets) {
        // The match is exact, and a missing maximum counts as 0, which no box in the table has.
        if (set && set->maxHeight().value_or(0) == box.height &&
            set->maxWidth().value_or(0) == box.width && set->usage() == usage) {
            // The loop goes on after a match, so among equal sets the last one wins.
            found = set;
        }
    }
    return found;
}

std::optional<std::string> lastUrlOfResolution(const KLVJSCobrandingImageWrapper& set,
                                               const std::string& resolution) {
    std::optional<std::string> found;
    for (const auto& image : set.images()) {
        if (image && image->resolution() == resolution) {
            found = image->urlString();
        }
    }
    return found;
}

} // namespace

std::optional<std::string> CobrandingLogoLookup::urlStringForCoBrandingImageUsage(
    const std::vector<std::shared_ptr<KLVJSCobrandingImageWrapper>>& sets, long usage) {
    if (usage == KLVCobrandingImageUsageUnknown || sets.empty()) {
        return std::nullopt;
    }
    // Held through the whole search, so a second thread asking for the same usage waits and then
    // finds the cached address.
    std::lock_guard lock(mutex_);
    if (auto cached = cache_.find(usage); cached != cache_.end()) {
        return cached->second;
    }
    std::optional<PixelBox> box = pixelBoxForUsage(usage);
    if (!box) {
        return std::nullopt;
    }
    auto set = lastMatchingSet(sets, usage, *box);
    if (!set) {
        return std::nullopt;
    }
    std::string resolution = platform::ui::mainScreen().scale > 1.5 ? "2" : "1";
    std::optional<std::string> url = lastUrlOfResolution(*set, resolution);
    if (url) {
        cache_[usage] = *url;
    }
    return url;
}

} // namespace payment
