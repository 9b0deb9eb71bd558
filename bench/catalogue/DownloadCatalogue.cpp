#include "bench/catalogue/DownloadCatalogue.h"

namespace bench {

namespace {

constexpr std::size_t kProductsPerShelf = 20;

} // namespace

DownloadCatalogue DownloadCatalogue::ofProducts(std::size_t products) {
    DownloadCatalogue catalogue;
    catalogue.vats = {{1, "reduced", "7"}, {2, "standard", "19"}, {3, "none", "0"}};
    for (std::size_t i = 0; i < products; ++i) {
        if (i % kProductsPerShelf == 0) {
            long long shelf = static_cast<long long>(catalogue.shelves.size()) + 1;
            catalogue.shelves.push_back({shelf, "Shelf " + std::to_string(shelf), shelf, {}});
        }
        long long id = static_cast<long long>(i) + 1;
        catalogue.shelves.back().products.push_back(
            {id, "Product " + std::to_string(id), "Subtitle of " + std::to_string(id),
             static_cast<long long>(i % kProductsPerShelf), 100 + id % 50, id % 12, 1 + id % 3,
             Price{id, "regular", std::to_string(id % 1000) + "." + std::to_string(id % 100)}});
    }
    return catalogue;
}

} // namespace bench
