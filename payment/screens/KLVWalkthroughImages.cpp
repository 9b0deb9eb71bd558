/*
 * Builds walkthrough image names from short names and the window width, then loads the image from
 * the shared resources.
 */
#include "payment/screens/KLVWalkthroughImages.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/ui/Window.h"

namespace payment {

namespace {

const std::string prefix = "walkthrough_";

} // namespace

std::string walkthroughImageName(const std::string& name, bool largeWindow) {
    if (name.empty()) {
        return {};
    }
    // A name that already has the prefix is kept: "intro" and "walkthrough_intro" both give
    // "walkthrough_intro", or "walkthrough_intro_large" in a large window.
    std::string full = name.rfind(prefix, 0) == 0 ? name : prefix + name;
    return largeWindow ? full + "_large" : full;
}

bool walkthroughIsLargeWindow() {
    const auto* window = platform::ui::Window::keyWindow();
    // A width of exactly 320 is still small, as is having no key window.
    return window && window->bounds().size.width > 320;
}

platform::ui::Image::Ptr walkthroughImageWithShortName(const std::string& name) {
    std::string file = walkthroughImageName(name, walkthroughIsLargeWindow());
    return file.empty() ? nullptr : kelvoSharedImageNamed(file);
}

std::string localizedMessageUnsupported() {
    return KLVSharedLocalizedString(std::string("kelvo_miura_unsupported_ios_version"));
}

} // namespace payment
