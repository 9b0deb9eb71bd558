#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"

#include <optional>
#include <string>

namespace payment {

// The package's resource folder inside the app's resources; null when the app ships without it.
// Created on the first call and kept for the life of the process.
const platform::Bundle* KLVSharedResourcesBundle();

// The package text for `key` in the user's language; the key itself when there is no such text
// (or no bundle), none for no key.
std::optional<std::string> KLVSharedLocalizedString(const std::optional<std::string>& key);
std::string KLVSharedLocalizedString(const std::string& key);
// The same against a given bundle (null: none), so callers holding another bundle share the rule.
std::string KLVSharedLocalizedString(const std::string& key, const platform::Bundle* bundle);

// The package image: the variant in the bundle's first preferred language folder, else the one
// at the bundle's root; null when neither exists. Pictures are cached by path.
platform::ui::Image::Ptr kelvoSharedImageNamed(const std::string& name);
platform::ui::Image::Ptr kelvoSharedImageNamed(const std::string& name,
                                               const platform::Bundle* bundle);

// The first of the bundle's languages that it has a folder for; none without one.
std::optional<std::string> preferredLocalization(const platform::Bundle& bundle);

} // namespace payment
