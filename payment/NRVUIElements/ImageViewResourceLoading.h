#pragma once

#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <string>

namespace payment {

class ZUDResourceManager;

// Fills an image view from a server image address through the image cache: a cached image at
// once (the completion gets true); otherwise, with `loadIfNeeded`, after its download, while the
// view still exists. An empty address, or a download that brings nothing, changes nothing and
// calls nothing; without loading the completion gets false.
void updateWithImageFromURLString(const std::shared_ptr<platform::ui::ImageView>& view,
                                  const std::string& urlString, bool loadIfNeeded = true,
                                  std::function<void(bool)> completion = {},
                                  ZUDResourceManager* cache = nullptr);

} // namespace payment
