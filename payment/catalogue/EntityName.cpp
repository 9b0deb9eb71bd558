#include "payment/catalogue/EntityName.h"

#include <mutex>
#include <unordered_set>

namespace payment::catalogue {

namespace {

// Names are never dropped: a model has a handful. The set's elements stay where they are when
// it grows.
const std::string* kept(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    return &*names.insert(name).first;
}

} // namespace

EntityName::EntityName() : EntityName(std::string()) {}

EntityName::EntityName(const std::string& name) : name_(kept(name)) {}

} // namespace payment::catalogue
