#pragma once

#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSVat.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// What the back end answers for a merchant's catalogue: a few VAT rates, then shelves of twenty
// products with one price each.
struct DownloadCatalogue {
    struct Vat {
        long long identifier;
        std::string label;
        std::string rate;
    };
    struct Price {
        long long identifier;
        std::string label;
        std::string value;
    };
    struct Product {
        long long identifier;
        std::string title;
        std::string subtitle;
        long long stock;
        long long color;
        long long vatId;
        Price price;
    };
    struct Shelf {
        long long identifier;
        std::string name;
        long long order;
        std::vector<Product> products;
    };

    std::vector<Vat> vats;
    std::vector<Shelf> shelves;

    static DownloadCatalogue ofProducts(std::size_t products);
    std::size_t productCount() const;

    // The same catalogue as the web service hands it to the download: records read from the
    // back end's answers.
    std::vector<std::shared_ptr<payment::NRVJSVat>> vatRecords() const;
    std::vector<std::shared_ptr<payment::NRVJSShelf>> shelfRecords() const;
};

} // namespace bench
