/*
 * Computes a catalogue of any size from a running number and turns it into the record objects that
 * the store side takes in. No randomness is involved, so one size gives the same data every time.
 * ofProducts fills the plain structs first; the two record methods only read them and build fresh
 * records on each call.
 */
#include "bench/catalogue/DownloadCatalogue.h"

namespace bench {

namespace {

constexpr std::size_t kProductsPerShelf = 20;

} // namespace

DownloadCatalogue DownloadCatalogue::ofProducts(std::size_t products) {
    DownloadCatalogue catalogue;
    // Products refer to these rates by identifier, so 1 to 3 must cover all that 1 + id % 3 yields
    // below.
    catalogue.vats = {{1, "reduced", "0.07"}, {2, "standard", "0.19"}, {3, "none", "0"}};
    for (std::size_t i = 0; i < products; ++i) {
        // Index 0 opens shelf 1, so back() below has a shelf to add to. 45 products give three
        // shelves, the last with 5; zero products give none.
        if (i % kProductsPerShelf == 0) {
            long long shelf = static_cast<long long>(catalogue.shelves.size()) + 1;
            catalogue.shelves.push_back({shelf, "Shelf " + std::to_string(shelf), shelf, {}});
        }
        long long id = static_cast<long long>(i) + 1;
        // The price text joins two remainders without padding: product 1234 costs "234.34" and
        // product 1005 costs "5.5", not "5.05".
        catalogue.shelves.back().products.push_back(
            {id, "Product " + std::to_string(id), "Subtitle of " + std::to_string(id),
             100 + id % 50, id % 12, 1 + id % 3,
             Price{id, "regular", std::to_string(id % 1000) + "." + std::to_string(id % 100)}});
    }
    return catalogue;
}

std::size_t DownloadCatalogue::productCount() const {
    std::size_t count = 0;
    for (const Shelf& shelf : shelves) {
        count += shelf.products.size();
    }
    return count;
}

std::vector<std::shared_ptr<payment::NRVJSVat>> DownloadCatalogue::vatRecords() const {
    std::vector<std::shared_ptr<payment::NRVJSVat>> records;
    for (const Vat& vat : vats) {
        records.push_back(payment::NRVJSVat::initWithJson(
            payment::Json{{"id", vat.identifier}, {"description", vat.label}, {"rate", vat.rate}}));
    }
    return records;
}

std::vector<std::shared_ptr<payment::NRVJSShelf>> DownloadCatalogue::shelfRecords() const {
    std::vector<std::shared_ptr<payment::NRVJSShelf>> records;
    for (const Shelf& shelf : shelves) {
        payment::Json products = payment::Json::array();
        for (const Product& product : shelf.products) {
            // The price object sits in one more pair of braces, which makes "prices" a list of
            // one.
            products.push_back({{"id", product.identifier},
                                {"title", product.title},
                                {"subtitle", product.subtitle},
                                {"stock", product.stock},
                                {"color_id", product.color},
                                {"vat_id", product.vatId},
                                {"prices",
                                 {{{"id", product.price.identifier},
                                   {"description", product.price.label},
                                   {"net", product.price.value}}}}});
        }
        // The product list is built anew for each shelf, so it can be moved from here.
        records.push_back(
            payment::NRVJSShelf::initWithJson(payment::Json{{"id", shelf.identifier},
                                                            {"name", shelf.name},
                                                            {"order", shelf.order},
                                                            {"products", std::move(products)}}));
    }
    return records;
}

} // namespace bench
